/*
 * Tests how settings travel between the INI file and the program's structures. Reading fills a
 * Settings and puts defaults in place of missing or unusable values. Writing takes two routes: at
 * exit, single changed keys are replaced inside the existing file, and a save from the dialog
 * rebuilds the known sections and carries over the layout and foreign sections. The exit route
 * compares against a StoredLayout taken from the last read, so a caller must read first and hand
 * the same object on. Most checks compare whole files byte for byte, because comments, line ends
 * and unknown keys of the user have to survive an exit.
 */
#include "settings/SettingsFile.h"
#include "settings/IniFile.h"
#include "settings/PasswordHash.h"

#include "FileSizeLimit.h"
#include "ScriptedPrompts.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// Opens without text mode, so the bytes land exactly as given, and replaces earlier content. A
// failed ASSERT leaves only this helper; the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns one. A file that does not open gives an empty array and a recorded failure.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Parses bytes in memory, so reading rules can be tested without a file. The font is the base that
// font entries build on.
Settings readBytes(const QByteArray &bytes, const FontValue &font = FontValue{})
{
    IniFile ini;
    ini.setContents(bytes);
    return SettingsFile::read(ini, font);
}

TEST(SettingsFile, KeyTableDefaultsAreWhatAMissingFileGives)
{
    // The table's default column and the struct's initialisers must agree.
    EXPECT_EQ(SettingsFile::read(QStringLiteral("/nonexistent/VPlinq.ini")), Settings{});
    EXPECT_EQ(readBytes("\x00\xFF garbage"), Settings{});

    QSet<QString> seen;
    int collapse = 0;
    for (const SettingsFile::Key &k : SettingsFile::keys()) {
        // Names are compared in lower case because the reader ignores case: two keys differing
        // only in case would be the same entry in a file.
        const QString id = QString::fromLatin1(k.section) + u'/' + QString::fromLatin1(k.key);
        EXPECT_FALSE(seen.contains(id.toLower())) << "duplicate " << id.toStdString();
        seen.insert(id.toLower());
        if (std::holds_alternative<SettingsFile::CollapseField>(k.field)) {
            const int i = std::get<SettingsFile::CollapseField>(k.field).index;
            // The collapse keys must stand in the table in index order, without gaps. Other tests
            // rely on these positions, for instance 4 for flatmemo and 6 for flatpeakpanel.
            EXPECT_EQ(i, collapse++);
            EXPECT_EQ(QByteArray(k.defaultValue) == "1", StoredLayout::DefaultCollapsed[i])
                << k.key;
        }
    }
    // A key added to the table or taken out of it needs this number changed too.
    EXPECT_EQ(seen.size(), 69);
    EXPECT_EQ(collapse, StoredLayout::CollapseCount);
}

TEST(SettingsFile, TheLinuxSectionDefaultsKeepTheDescribedBehaviour)
{
    const Settings none;
    EXPECT_EQ(none.forwardFiles, 0);
    EXPECT_FALSE(none.relativePlaylists);
    EXPECT_FALSE(none.shuffleBag);
    EXPECT_FALSE(none.keepQueue);
    EXPECT_EQ(none.id3CodePage, CodePage());
    EXPECT_EQ(none.volume, 100);
    EXPECT_EQ(none.id3v2, ID3v2Use::WithoutID3v1);
    // Starts from the defaults and changes just the six fields named in the text, so comparing the
    // whole struct also shows that no other setting moved. The mixed case of section, keys and
    // DETECT is part of the test.
    Settings expected;
    expected.id3CodePage = CodePage::detecting();
    expected.keepQueue = true;
    expected.forwardFiles = 2;
    expected.relativePlaylists = true;
    expected.shuffleBag = true;
    expected.volume = 40;
    EXPECT_EQ(readBytes("[linux]\r\nForwardFiles=2\r\nrelativeplaylists=1\r\nshufflebag=1\r\n"
                        "keepqueue=1\r\nid3codepage=DETECT\r\nVolume=40\r\n"),
              expected);
}

TEST(SettingsFile, TheId3CodePageIsReadWrittenAndFallsBackTo1252)
{
    // fromSetting returns an optional, so this comparison also fails if the name is not
    // recognised. A silent fallback to the default page cannot pass for success.
    EXPECT_EQ(readBytes("[Linux]\r\nid3codepage=1251\r\n").id3CodePage,
              CodePage::fromSetting(u"1251"));
    EXPECT_EQ(readBytes("[Linux]\r\nid3codepage= iso-8859-2 \r\n").id3CodePage,
              CodePage::fromSetting(u"iso-8859-2"));
    for (const char *unknown : {"1253", "", "utf-8"})
        EXPECT_EQ(readBytes(QByteArray("[Linux]\r\nid3codepage=") + unknown + "\r\n").id3CodePage,
                  CodePage())
            << unknown;
    Settings s;
    s.id3CodePage = *CodePage::fromSetting(u"1250");
    const ExtraSection linux = SettingsFile::linuxSection(s);
    EXPECT_TRUE(
        linux.values.contains(std::pair{QStringLiteral("id3codepage"), QStringLiteral("1250")}));
}

TEST(SettingsFile, TheId3v2RuleTakesZeroToTwoAndFallsBackToOne)
{
    // Surrounding blanks are ignored, so " 2 " counts as 2. Numbers outside 0 to 2, words and an
    // empty value give the same result as a missing key.
    const std::pair<const char *, ID3v2Use> cases[] = {
        {"0", ID3v2Use::Never},          {"1", ID3v2Use::WithoutID3v1},
        {"2", ID3v2Use::Preferred},      {" 2 ", ID3v2Use::Preferred},
        {"3", ID3v2Use::WithoutID3v1},   {"-1", ID3v2Use::WithoutID3v1},
        {"yes", ID3v2Use::WithoutID3v1}, {"", ID3v2Use::WithoutID3v1},
    };
    for (const auto &[value, use] : cases)
        EXPECT_EQ(readBytes(QByteArray("[LINUX]\r\nID3v2=") + value + "\r\n").id3v2, use) << value;
    Settings s;
    s.id3v2 = ID3v2Use::Never;
    EXPECT_TRUE(SettingsFile::linuxSection(s).values.contains(
        std::pair{QStringLiteral("id3v2"), QStringLiteral("0")}));
}

TEST(SettingsFile, HandWrittenFilesGiveTheirValuesAndDefaultsElsewhere)
{
    {
        // Only "Random": every other setting at its default.
        Settings expected;
        expected.layout.random = false;
        EXPECT_EQ(readBytes("[Playing]\r\nRandom=0\r\n"), expected);
    }
    // One text gathers many reading rules: names in any case, hexadecimal numbers, blanks around
    // the equals sign, negative numbers, and values that cannot be used. The expectations below
    // follow it roughly line by line.
    const Settings s = readBytes("[main]\r\nSTATE=7\r\nleft=0x3C\r\ndragdrop=abc\r\n"
                                 "center = 1 \r\nflatpeakpanel=0\r\nsplitter2=-4\r\n"
                                 "[Playing]\r\nPriority=9\r\nAutoopenPlaylist= \\lists\\a.m3u \r\n"
                                 "[Pw]\r\nPassword=  secret  \r\nplay=1\r\nEXIT=0\r\n"
                                 "[Style]\r\nmainbackgrd=-2147483633\r\n"
                                 "leftlistbackgrd=255\r\nplayerfontcolor=0xFF0000\r\n"
                                 "scrollandpostime=0x10\r\npeakleveltime=fast\r\n");
    // The state is taken over without a range check, unlike Priority=9 further down, which is
    // dropped.
    EXPECT_EQ(s.state, 7);
    EXPECT_EQ(s.layout.left, 60);
    EXPECT_EQ(s.layout.top, std::nullopt);
    EXPECT_TRUE(s.dragDrop);
    EXPECT_TRUE(s.center);
    // A key that is present gives a value even when it is 0, and an absent one stays empty. The
    // exit write needs this difference, since it adds absent keys even at their default.
    EXPECT_EQ(s.layout.collapsed[6], false);
    EXPECT_EQ(s.layout.collapsed[0], std::nullopt);
    EXPECT_TRUE(s.layout.collapsedOrDefault(6) == false && s.layout.collapsedOrDefault(0) == false);
    EXPECT_EQ(s.layout.splitter2, -4);
    EXPECT_EQ(s.priority, std::nullopt);
    EXPECT_EQ(s.autoopenPlaylist, "\\lists\\a.m3u");
    EXPECT_EQ(s.password, "secret");
    // The text spells these keys play and EXIT, so they are found regardless of case. AddDir is
    // not in the text and keeps its protected default.
    EXPECT_TRUE(s.protectedActions[int(Protection::Action::Play)]);
    EXPECT_FALSE(s.protectedActions[int(Protection::Action::Exit)]);
    EXPECT_TRUE(s.protectedActions[int(Protection::Action::AddDir)]);
    // This number is what a save writes for a main background that was never set, so it reads back
    // as no colour of its own.
    EXPECT_EQ(s.mainBackground, std::nullopt);
    // Red sits in the lowest byte of the stored number: 255 is pure red, and 0xFF0000, which would
    // be red in web notation, is pure blue.
    EXPECT_EQ(s.leftListBackground, QColor(255, 0, 0));
    EXPECT_EQ(s.playerFontColor, QColor(0, 0, 255));
    EXPECT_EQ(s.scrollAndPosTime, 16);
    EXPECT_EQ(s.peakLevelTime, 100);

    // Both ends of the priority's span are probed here; 0 in particular has to come back as a
    // value and not as "missing".
    EXPECT_EQ(readBytes("[Playing]\r\nPriority=6\r\n").priority, 6);
    EXPECT_EQ(readBytes("[Playing]\r\nPriority=0\r\n").priority, 0);
}

// Every [Pw] key under its exact name: each set opposite to its default reads back as written
// (a key the reader knows under another spelling would read as its default).
TEST(SettingsFile, EveryPwKeyIsReadUnderItsName)
{
    const char *keys[] = {"Exit",
                          "Open Playlistfile",
                          "Save Playlistfile",
                          "Add dir",
                          "view ID3-Tag",
                          "edit ID3-Tag",
                          "AddSel",
                          "AddAll",
                          "RemoveSel",
                          "RemoveAll",
                          "Play",
                          "Pause",
                          "Stop",
                          "Back",
                          "Next"};
    const Protection::ActionSet defaults = Protection::defaultSet();
    // Builds the file with each flag inverted. A test that wrote the defaults could not tell a key
    // that was read from one that was overlooked.
    QByteArray file = "[Pw]\r\n";
    for (int i = 0; i < Protection::ActionCount; ++i)
        file += QByteArray(keys[i]) + (defaults[i] ? "=0\r\n" : "=1\r\n");
    const Settings s = readBytes(file);
    for (int i = 0; i < Protection::ActionCount; ++i)
        EXPECT_EQ(s.protectedActions[i], !defaults[i]) << keys[i];
}

TEST(SettingsFile, IntervalsOutsideTheirRangeCountAsMissing)
{
    // 0 would make the peak timer fire on every event-loop pass and switch the player's poll
    // timer off; a negative value never fires.
    const struct
    {
        const char *text;
        int poll, peak;
    } cases[] = {
        {"1", 1, 1},       {"32767", 32767, 32767}, {"0x7FFF", 32767, 32767},  {"0", 1000, 100},
        {"-5", 1000, 100}, {"32768", 1000, 100},    {"0xFFFFFFFF", 1000, 100}, {"soon", 1000, 100},
    };
    // The same text goes to both keys, but the fallbacks differ, 1000 for the poll and 100 for the
    // peak. 32767 is the last accepted value, so 32768 already counts as missing.
    for (const auto &c : cases) {
        const QByteArray file = QByteArray("[Style]\r\nscrollandpostime=") + c.text +
                                "\r\npeakleveltime=" + c.text + "\r\n";
        const Settings s = readBytes(file);
        EXPECT_EQ(s.scrollAndPosTime, c.poll) << c.text;
        EXPECT_EQ(s.peakLevelTime, c.peak) << c.text;
    }
}

TEST(SettingsFile, FontsAreReadIntoOneValueOneAfterTheOther)
{
    // The base differs from what the texts set, so each inherited part can be traced to its
    // source.
    FontValue base;
    base.font.setFamily("Sans");
    base.font.setPointSize(8);
    // The three entries share one working font. The first sets Arial, 10, bold and a system
    // colour. The second changes colour to 255 and size to 14, then ends too early and yields
    // nothing, but its changes stay. The third sets only the name, so it comes out as Courier, 14,
    // bold, colour 255. Reading the keys in another order would change these results.
    const Settings s = readBytes("[Style]\r\nmainfont=-2147483640;10;1;0;0;0;Arial\r\n"
                                 "leftlistfont=255;14;\r\nrightlistfont=Courier\r\n",
                                 base);
    ASSERT_TRUE(s.mainFont);
    EXPECT_EQ(s.mainFont->font.family(), "Arial");
    EXPECT_EQ(s.mainFont->font.pointSize(), 10);
    EXPECT_TRUE(s.mainFont->font.bold());
    EXPECT_EQ(s.mainFont->color, SystemColor::WindowText);
    EXPECT_EQ(s.leftListFont, std::nullopt); // did not reach the seventh field
    ASSERT_TRUE(s.rightListFont);
    EXPECT_EQ(s.rightListFont->font.family(), "Courier");
    EXPECT_EQ(s.rightListFont->font.pointSize(), 14); // from the failed text before it
    EXPECT_EQ(s.rightListFont->color, 255);
    EXPECT_TRUE(s.rightListFont->font.bold());

    // A name alone sets the name and keeps the rest of the default font.
    const Settings nameOnly = readBytes("[Style]\r\nmainfont=Arial\r\n", base);
    ASSERT_TRUE(nameOnly.mainFont);
    EXPECT_EQ(nameOnly.mainFont->font.family(), "Arial");
    EXPECT_EQ(nameOnly.mainFont->font.pointSize(), 8);
}

TEST(SettingsFile, LocationPrefersCurrentThenProgramFolderThenConfigHome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cwd = dir.filePath("cwd"), prog = dir.filePath("prog"), cfg = dir.filePath("cfg");
    QDir().mkpath(cwd);
    QDir().mkpath(prog);

    // Neither folder holds one: the user's own, also beside a program in a writable folder.
    EXPECT_EQ(SettingsFile::locate(cwd, prog, cfg), cfg + "/VPlinq/VPlinq.ini");
    QDir().mkpath(prog + "/VPlinq.ini/"); // a folder of that name is no settings file
    EXPECT_EQ(SettingsFile::locate(cwd, prog, cfg), cfg + "/VPlinq/VPlinq.ini");
    // The folder has to go before a file of the same name can be written in its place.
    QDir().rmdir(prog + "/VPlinq.ini");
    writeFile(prog + "/VPlinq.ini", "");
    EXPECT_EQ(SettingsFile::locate(cwd, prog, cfg), prog + "/VPlinq.ini");
    writeFile(cwd + "/VPlinq.ini", "");
    EXPECT_EQ(SettingsFile::locate(cwd, prog, cfg), cwd + "/VPlinq.ini");
    // The current folder first, then the program's.
    EXPECT_EQ(SettingsFile::locate(prog, dir.filePath("installed"), cfg), prog + "/VPlinq.ini");
    // Neither folder exists here, and the result is still the path under the configuration home.
    // That file does not exist either: locate names a place without creating it.
    EXPECT_EQ(SettingsFile::locate(dir.filePath("nocwd"), dir.filePath("installed"), cfg),
              cfg + "/VPlinq/VPlinq.ini");
}

// Fixture for the writes at exit: a fresh folder for each test, a settings path inside it that
// does not exist until the test writes it, and a sample file with awkward formatting.
class SettingsExitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("VPlinq.ini");
    }
    // Builds the window state that matches what was read, so a test changes just the fields it is
    // about. The position, size and splitter values are dereferenced unchecked, so the Settings
    // must come from a file that holds all of them.
    ExitLayout unchangedFrom(const Settings &s)
    {
        ExitLayout now;
        for (int i = 0; i < StoredLayout::CollapseCount; ++i)
            now.collapsed[i] = s.layout.collapsedOrDefault(i);
        now.normalGeometry =
            QRect(*s.layout.left, *s.layout.top, *s.layout.width, *s.layout.height);
        now.splitter1 = *s.layout.splitter1;
        // An open memo has the same current and expanded height. The two differ only when it is
        // collapsed.
        now.memoHeight = now.memoExpandedHeight = *s.layout.splitter2;
        now.random = s.layout.randomOrDefault();
        return now;
    }

    QTemporaryDir dir;
    QString path;
    // Holds every layout key, so an unchanged exit has nothing to add. It also holds what a
    // careless rewrite would lose: trailing blanks after a comment, a lone line feed, a
    // hexadecimal number, a key that is not valid UTF-8, and a last line without a line end.
    const QByteArray full = "; my settings \t\r\n[Playing]\r\nRandom = 1\n"
                            "AutoopenPlaylist=\\old.m3u\r\n\r\n[Main]\r\nleft=0x3C\r\ntop=50\r\n"
                            "width=800\r\nheight=600\r\nsplitter1=304\r\nsplitter2=82\r\n"
                            "flatButtonPanel=0\r\nflatPanelLeftCaption=0\r\n"
                            "flatPanelRightCaption=0\r\nflatItemsPanel=0\r\nflatmemo=0\r\n"
                            "flatsongpanel=0\r\nflatpeakpanel=1\r\nflatpospanel=0\r\n"
                            "flatplayerpanel=0\r\n\xE9t\xE9=odd\r\n\r\n[Style]\r\nmainfont=Arial";
};

TEST_F(SettingsExitTest, NothingChangedLeavesTheFileUntouched)
{
    writeFile(path, full);
    const Settings s = SettingsFile::read(path);
    StoredLayout stored = s.layout;
    // The time is compared as well as the bytes, because writing identical content again would go
    // unnoticed in the bytes.
    const QDateTime before = QFileInfo(path).lastModified();
    SettingsFile::writeExitKeys(path, unchangedFrom(s), stored);
    EXPECT_EQ(readFile(path), full);
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
}

TEST_F(SettingsExitTest, WritesOnlyChangedKeysAndKeepsEveryOtherByte)
{
    writeFile(path, full);
    // The playlist has to exist, since an exit does not store the path of a file that is gone.
    writeFile(dir.filePath("list.m3u"), "");
    const Settings s = SettingsFile::read(path);
    StoredLayout stored = s.layout;
    ExitLayout now = unchangedFrom(s);
    now.collapsed[6] = false;
    now.normalGeometry = QRect(61, 50, 800, 600);
    now.splitter1 = 310;
    now.random = false;
    now.autoopenPlaylistSave = true;
    now.lastPlaylist = dir.filePath("list.m3u");
    SettingsFile::writeExitKeys(path, now, stored);

    // A changed key has its whole line written anew, without the blanks and with CRLF: "Random =
    // 1" and its lone line feed become "Random=0" with CRLF. Only left differs from the old
    // rectangle, 61 against 0x3C, which is 60, so top, width and height keep their lines.
    QByteArray expected = full;
    expected.replace("Random = 1\n", "Random=0\r\n");
    expected.replace("AutoopenPlaylist=\\old.m3u", "AutoopenPlaylist=" + now.lastPlaylist.toUtf8());
    expected.replace("left=0x3C", "left=61");
    expected.replace("splitter1=304", "splitter1=310");
    expected.replace("flatpeakpanel=1", "flatpeakpanel=0");
    EXPECT_EQ(readFile(path), expected);
    // The write also updates the stored layout. A later exit in the same run then compares against
    // what the file now holds.
    EXPECT_EQ(stored.left, 61);
    EXPECT_EQ(stored.random, false);
    EXPECT_EQ(stored.collapsed[6], false);
}

TEST_F(SettingsExitTest, MinimizedOrAbsentKeysAndTheCollapsedMemo)
{
    writeFile(path, "[Main]\r\nleft=5\r\n");
    StoredLayout stored = SettingsFile::read(path).layout;
    ExitLayout now; // not in the normal state: no geometry
    now.collapsed[4] = true;
    // The height of a collapsed memo is 0, which would be useless when it is opened again, so the
    // expanded height of 95 is what reaches splitter2.
    now.memoHeight = 0;          // collapsed memo
    now.memoExpandedHeight = 95; // kept in its hint
    now.autoopenPlaylistSave = true;
    now.lastPlaylist = dir.filePath("gone.m3u"); // no such file: not written
    SettingsFile::writeExitKeys(path, now, stored);

    const IniFile ini = [&] {
        IniFile i(path);
        i.load();
        return i;
    }();
    EXPECT_EQ(ini.readInteger("Main", "left"), 5);
    // The file held only left. With no geometry to store, the old value stays and the three
    // missing keys are not invented.
    EXPECT_FALSE(ini.contains("Main", "top"));
    EXPECT_FALSE(ini.contains("Playing", "AutoopenPlaylist"));
    EXPECT_EQ(ini.readInteger("Main", "splitter2"), 95);
    EXPECT_EQ(ini.readInteger("Main", "splitter1"), 304);
    EXPECT_EQ(ini.readBool("Main", "flatmemo"), true);
    EXPECT_EQ(ini.readBool("Main", "flatpeakpanel"), false); // absent, so written
    EXPECT_EQ(ini.readBool("Playing", "Random"), true);
    // New keys go to the end of their section, right after the last line already there.
    EXPECT_TRUE(readFile(path).startsWith("[Main]\r\nleft=5\r\nflatButtonPanel=0\r\n"));
}

TEST_F(SettingsExitTest, PlainPasswordIsHashedAtTheFirstWrite)
{
    // The sample file ends without a line end, so one comes first here. Without it the new section
    // header would become part of the font line.
    const QByteArray withPw = full + "\r\n[Pw]\r\nPassword= old pw \r\nExit=1\r\n";
    writeFile(path, withPw);
    const Settings s = SettingsFile::read(path);
    StoredLayout stored = s.layout;
    // Nothing of the layout changed, yet the clear text goes.
    SettingsFile::writeExitKeys(path, unchangedFrom(s), stored);
    const QByteArray after = readFile(path);
    EXPECT_FALSE(after.contains("old pw"));
    const QString hash = SettingsFile::read(path).password;
    EXPECT_TRUE(PasswordHash::isHashForm(hash)) << hash.toStdString();
    EXPECT_TRUE(PasswordHash::matches("old pw", hash));
    QByteArray expected = withPw;
    // The blanks around the old password go with it. They were never part of the password, as the
    // match against the trimmed text shows.
    expected.replace("Password= old pw ", "Password=" + hash.toLatin1());
    EXPECT_EQ(after, expected);

    // A hash stays as it is; the exits that write no layout hash a plain value too.
    SettingsFile::hashPlainPassword(path);
    EXPECT_EQ(readFile(path), expected);
    writeFile(path, "[Pw]\r\nPassword=plain\r\n[Main]\r\nleft=1\r\n");
    SettingsFile::hashPlainPassword(path);
    EXPECT_TRUE(PasswordHash::matches("plain", SettingsFile::read(path).password));
    EXPECT_TRUE(readFile(path).endsWith("\r\n[Main]\r\nleft=1\r\n"));
    // Hashing the password must not create a settings file for a user who has none.
    SettingsFile::hashPlainPassword(dir.filePath("missing.ini"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.ini")));
}

TEST_F(SettingsExitTest, MissingFileIsNotCreated)
{
    StoredLayout stored;
    SettingsFile::writeExitKeys(path, ExitLayout{}, stored);
    EXPECT_FALSE(QFileInfo::exists(path));
    // Nothing was written, so nothing may be recorded as stored either. Otherwise a later write
    // would take these keys for present.
    EXPECT_EQ(stored, StoredLayout{});
}

TEST_F(SettingsExitTest, TheVolumeIsAPercentWrittenAtExitOnlyWhenItChanged)
{
    // Accepted values run from 0 to 100, and 0x32 is 50. Anything else gives the default of 100
    // and is not clamped: -1 becomes 100, not 0.
    const std::pair<const char *, int> read[] = {{"0", 0},     {"100", 100}, {"0x32", 50},
                                                 {"101", 100}, {"-1", 100},  {"loud", 100}};
    for (const auto &[text, volume] : read)
        EXPECT_EQ(readBytes(QByteArray("[Linux]\r\nvolume=") + text + "\r\n").volume, volume)
            << text;

    // Untouched while it is what the file gives, also without the key.
    writeFile(path, full);
    const QDateTime before = QFileInfo(path).lastModified();
    // The sample file has no volume key and so reads as 100. Writing 100 is no change and leaves
    // the file alone.
    SettingsFile::writeExitVolume(path, 100);
    EXPECT_EQ(readFile(path), full);
    EXPECT_EQ(QFileInfo(path).lastModified(), before);

    SettingsFile::writeExitVolume(path, 35);
    // The unfinished last line first gets its line end, then the new section follows. Going back
    // to 100 afterwards is written, because the file now says 35.
    EXPECT_EQ(readFile(path), full + "\r\n[Linux]\r\nvolume=35\r\n");
    EXPECT_EQ(SettingsFile::read(path).volume, 35);
    SettingsFile::writeExitVolume(path, 100);
    EXPECT_EQ(SettingsFile::read(path).volume, 100);

    Settings s;
    s.volume = 35;
    EXPECT_TRUE(SettingsFile::linuxSection(s).values.contains(
        std::pair{QStringLiteral("volume"), QStringLiteral("35")}));

    SettingsFile::writeExitVolume(dir.filePath("missing.ini"), 20);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.ini")));
}

// Dialog values for the save tests, mostly unlike the defaults so that a field left out of the
// save shows up. The playlist path has blanks around it on purpose: the saved line is trimmed.
DialogValues sampleValues()
{
    DialogValues v;
    v.priority = 6;
    v.autostart = false;
    v.autoopenPlaylist = "  \\lists\\a.m3u ";
    v.autoopenPlaylistSave = true;
    // Next is added to the five default actions, so six flags read 1 in the saved section.
    v.protectedActions[int(Protection::Action::Next)] = true;
    v.state = 2;
    v.center = true;
    v.mainFont.font.setFamily("Arial");
    v.mainFont.font.setPointSize(9);
    v.mainFont.font.setBold(true);
    v.leftListFont.font.setFamily("Mono");
    v.leftListFont.font.setPointSize(10);
    v.leftListFont.color = 255;
    v.rightListFont = v.leftListFont;
    v.leftListBackground = 0x00FFFFFF;
    v.scrollAndPosTime = 500;
    v.peakLevelTime = 50;
    return v;
}

TEST(SettingsRewrite, WritesTheFourSectionsAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("VPlinq.ini");
    // These two sections belong to the dialog's save, so their unknown keys and comments are
    // dropped. An exit write, in contrast, keeps them.
    writeFile(path, "[Main]\r\nunknown=5\r\n; comment\r\n[Style]\r\nold=1\r\n");
    ScriptedPrompts prompts;
    const SettingsFile::RewriteResult r = SettingsFile::rewrite(path, sampleValues(), prompts);
    EXPECT_EQ(r.outcome, SettingsFile::Outcome::Saved);
    EXPECT_EQ(prompts.count(), 0);
    EXPECT_EQ(r.storedPassword, "");
    // Fixes the order of sections and keys, the blank line after each section and the trimmed
    // playlist path. A font is written as colour, size, bold flag, three zeros and the name, so a
    // regular Mono at 10 points in colour 255 becomes 255;10;0;0;0;0;Mono. No layout key appears,
    // as neither the old file nor the dialog values hold one.
    EXPECT_EQ(readFile(path), QByteArray("[Playing]\r\nPriority=6\r\nAutostart=0\r\n"
                                         "use ID3-Tag's=1\r\nAutoremove=1\r\nAutorandom=1\r\n"
                                         "RemoveAfterBack=1\r\nAutoopenPlaylist=\\lists\\a.m3u\r\n"
                                         "AutoopenPlaylistSave=1\r\n\r\n"
                                         "[Pw]\r\nPassword=\r\nExit=1\r\nOpen Playlistfile=1\r\n"
                                         "Save Playlistfile=1\r\nAdd dir=1\r\nview ID3-Tag=0\r\n"
                                         "edit ID3-Tag=1\r\nAddSel=0\r\nAddAll=0\r\n"
                                         "RemoveSel=0\r\nRemoveAll=0\r\nPlay=0\r\nPause=0\r\n"
                                         "Stop=0\r\nBack=0\r\nNext=1\r\n\r\n"
                                         "[Main]\r\nsingleinstance=1\r\nstate=2\r\nzoom=1\r\n"
                                         "center=1\r\ndragdrop=1\r\nleftlisthottrack=0\r\n"
                                         "leftlistgridlines=1\r\nleftlistheaders=1\r\n"
                                         "leftlisttitles=1\r\nrightlisthottrack=0\r\n"
                                         "rightlistgridlines=0\r\nrightlistheaders=1\r\n"
                                         "rightlisttitles=1\r\n\r\n"
                                         "[Style]\r\nmainfont=-2147483640;9;1;0;0;0;Arial\r\n"
                                         "mainbackgrd=-2147483633\r\n"
                                         "leftlistfont=255;10;0;0;0;0;Mono\r\n"
                                         "leftlistbackgrd=16777215\r\n"
                                         "rightlistfont=255;10;0;0;0;0;Mono\r\n"
                                         "rightlistbackgrd=-2147483643\r\n"
                                         "playerfontcolor=8388608\r\nscrollandpostime=500\r\n"
                                         "peakleveltime=50\r\n\r\n"));

    // Reading it back gives the dialog's values, and no layout key.
    const Settings s = SettingsFile::read(path);
    EXPECT_EQ(s.priority, 6);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.autoopenPlaylist, "\\lists\\a.m3u");
    EXPECT_EQ(s.layout, StoredLayout{});
    EXPECT_EQ(s.mainBackground, std::nullopt);
    EXPECT_EQ(s.leftListBackground, QColor(255, 255, 255));
    EXPECT_EQ(s.protectedActions, sampleValues().protectedActions);
}

// Every line but the layout keys, in order.
QList<QByteArray> withoutLayoutKeys(const QByteArray &bytes)
{
    // The equals sign must follow the name directly, so left= is filtered out while leftlistfont=
    // stays. Removing these lines lets two files be compared apart from their layout.
    static const QRegularExpression layout(
        "^(left|top|width|height|splitter[12]|flat[a-z]+|random)=",
        QRegularExpression::CaseInsensitiveOption);
    QList<QByteArray> out;
    for (const QByteArray &line : bytes.split('\n'))
        if (!layout.match(QString::fromUtf8(line)).hasMatch())
            out << line;
    return out;
}

TEST(SettingsRewrite, KeepsTheLayoutItHoldsAndTheOtherSections)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("VPlinq.ini");
    // Mixes what a save must treat differently: Random and flatmemo have no counterpart in the
    // dialog values and are kept, left is overruled, width is not a number and disappears, and the
    // unknown section is copied with its comment and spacing.
    writeFile(path, "[Playing]\r\nRandom=0\r\n[Main]\r\nleft=7\r\nwidth=wide\r\nflatmemo=1\r\n"
                    "[linux]\r\nforwardfiles=1\r\n\r\n\r\n[Mine]\r\n; note\r\nx = 1\r\n");
    DialogValues v = sampleValues();
    v.layout.left = 12; // the window's values win over the file's
    v.layout.top = 9;
    v.layout.collapsed[6] = true;
    // An extra section replaces the file's section of the same name, whatever its case, so
    // forwardfiles goes from 1 to 2 and is not listed twice.
    v.extraSections = {{"Linux", {{"forwardfiles", "2"}, {"volume", "80"}}}};
    ScriptedPrompts prompts;
    ASSERT_EQ(SettingsFile::rewrite(path, v, prompts).outcome, SettingsFile::Outcome::Saved);
    const QByteArray saved = readFile(path);
    EXPECT_TRUE(saved.startsWith("[Playing]\r\nPriority=6\r\nRandom=0\r\nAutostart=0\r\n"));
    EXPECT_TRUE(saved.contains("rightlisttitles=1\r\nleft=12\r\ntop=9\r\nflatmemo=1\r\n"
                               "flatpeakpanel=1\r\n\r\n[Style]\r\n"))
        << saved.toStdString();
    EXPECT_TRUE(saved.endsWith("peakleveltime=50\r\n\r\n[Linux]\r\nforwardfiles=2\r\n"
                               "volume=80\r\n\r\n[Mine]\r\n; note\r\nx = 1\r\n\r\n"))
        << saved.toStdString();

    // The window marks its layout absent after the save; the next exit writes every layout key
    // again and leaves every other line as the rewrite made it.
    StoredLayout stored;
    // An empty stored layout makes every layout key count as changed, even one that happens to
    // hold the right value.
    ExitLayout now;
    now.normalGeometry = QRect(1, 2, 300, 400);
    now.random = true;
    SettingsFile::writeExitKeys(path, now, stored);
    const QByteArray exited = readFile(path);
    EXPECT_EQ(withoutLayoutKeys(exited), withoutLayoutKeys(saved));
    const Settings s = SettingsFile::read(path);
    EXPECT_EQ(s.layout.left, 1);
    EXPECT_EQ(s.layout.height, 400);
    EXPECT_EQ(s.layout.random, true);
    EXPECT_EQ(s.layout.collapsed[8], false);
    EXPECT_EQ(s.scrollAndPosTime, 500);
}

TEST(SettingsRewrite, LegacyPlainPasswordIsHashedAndAnEditedOneReplacesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("VPlinq.ini");
    writeFile(path, "[Pw]\r\nPassword= old secret \r\n");
    ScriptedPrompts prompts;

    DialogValues v = sampleValues();
    // Reading has already trimmed the blanks, so the dialog passes on the text that really
    // unlocks.
    v.storedPassword = SettingsFile::read(path).password;
    EXPECT_EQ(v.storedPassword, "old secret");
    SettingsFile::RewriteResult r = SettingsFile::rewrite(path, v, prompts);
    ASSERT_EQ(r.outcome, SettingsFile::Outcome::Saved);
    QString stored = SettingsFile::read(path).password;
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    // The result hands back the text that was stored. The caller needs it for its next save, since
    // hashing the old plain value again would give a different salted hash.
    EXPECT_EQ(stored, r.storedPassword);
    EXPECT_TRUE(PasswordHash::matches("old secret", stored));
    EXPECT_FALSE(readFile(path).contains("old secret"));

    // Untouched field: the hash stays exactly as it was.
    v.storedPassword = stored;
    ASSERT_EQ(SettingsFile::rewrite(path, v, prompts).outcome, SettingsFile::Outcome::Saved);
    EXPECT_EQ(SettingsFile::read(path).password, stored);

    // An edited password wins over the stored one, although storedPassword still holds the old
    // hash. It is trimmed like a value read from the file, so "new one" unlocks.
    v.editedPassword = "  new one ";
    ASSERT_EQ(SettingsFile::rewrite(path, v, prompts).outcome, SettingsFile::Outcome::Saved);
    stored = SettingsFile::read(path).password;
    EXPECT_TRUE(PasswordHash::matches("new one", stored));
    EXPECT_FALSE(PasswordHash::matches("old secret", stored));

    // Blanks alone are trimmed to nothing, which removes the password. This differs from an
    // untouched field, where the stored hash stays.
    v.editedPassword = "   ";
    r = SettingsFile::rewrite(path, v, prompts);
    EXPECT_EQ(r.storedPassword, "");
    EXPECT_EQ(SettingsFile::read(path).password, "");
    EXPECT_EQ(prompts.count(), 0);
}

TEST(SettingsRewrite, MissingFileAsksFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither cfg nor VPlinq exists below the temporary folder, so the second save also has to
    // create the folders.
    const QString path = dir.filePath("cfg/VPlinq/VPlinq.ini");
    ScriptedPrompts prompts;
    // The answers are used up in order: the first save is cancelled, the second one confirmed.
    prompts.answer(Prompts::Cancel).answer(Prompts::Yes);

    EXPECT_EQ(SettingsFile::rewrite(path, sampleValues(), prompts).outcome,
              SettingsFile::Outcome::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Question);
    // The question names the file it makes.
    EXPECT_EQ(prompts.last().text, "Can't find Inifile.\nCreate a new one?\n\n" + path);
    EXPECT_EQ(prompts.last().buttons, Prompts::Yes | Prompts::Cancel);

    EXPECT_EQ(SettingsFile::rewrite(path, sampleValues(), prompts).outcome,
              SettingsFile::Outcome::Saved);
    EXPECT_TRUE(readFile(path).startsWith("[Playing]\r\nPriority=6\r\n"));
}

TEST(SettingsRewrite, FileThatCannotBeCreatedIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("plain"), "x");
    const QString path = dir.filePath("plain/VPlinq.ini"); // under a file, not a folder
    ScriptedPrompts prompts;
    prompts.answer(Prompts::Yes).answer(Prompts::Ok);
    const SettingsFile::RewriteResult r = SettingsFile::rewrite(path, sampleValues(), prompts);
    EXPECT_EQ(r.outcome, SettingsFile::Outcome::NotOpened);
    // The caller uses this to tell whether the dialog's values take effect. After a failed opening
    // they do not.
    EXPECT_FALSE(r.applies());
    // The first box was the question about a new file, answered with Yes; the second is the error.
    ASSERT_EQ(prompts.count(), 2);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
    EXPECT_EQ(prompts.last().text, "Can't open inifile to write settings.");
    EXPECT_EQ(prompts.last().buttons, Prompts::Buttons(Prompts::Ok));
    EXPECT_EQ(readFile(dir.filePath("plain")), "x");
}

} // namespace

namespace {

// A full disk (a file size limit stands in for it) fails the exit write and the dialog's save,
// says so, and leaves the previous file byte for byte, with no temporary file left behind.
class SettingsFullDiskTest : public SettingsExitTest
{
protected:
    // Runs an exit write and a dialog save under the given file size limit in bytes, then checks
    // that both failed and the folder looks as before. The file and the playlist must already
    // exist when it is called.
    void expectThePreviousFileKept(rlim_t limit)
    {
        const Settings s = SettingsFile::read(path);
        StoredLayout stored = s.layout;
        ExitLayout now = unchangedFrom(s);
        now.random = false;
        now.autoopenPlaylistSave = true;
        now.lastPlaylist = list; // a long name: the file must grow
        ScriptedPrompts prompts;
        prompts.answer(Prompts::Ok);
        QString exitError;
        SettingsFile::RewriteResult saved;
        // Carries the state of the limit out of the block, so it is asserted once the limit is
        // lifted. If the limit could not be set, both writes would succeed and the checks below
        // would mean nothing.
        bool limited = false;
        {
            const FileSizeLimit diskFull(limit);
            limited = diskFull.active();
            // The two routes report failure differently: the exit write throws, while the dialog's
            // save shows a box and returns an outcome. This is why just one prompt is expected
            // below.
            try {
                SettingsFile::writeExitKeys(path, now, stored);
            } catch (const IniFileError &e) {
                exitError = QString::fromLocal8Bit(e.what());
            }
            saved = SettingsFile::rewrite(path, sampleValues(), prompts);
        }
        ASSERT_TRUE(limited);
        EXPECT_TRUE(exitError.contains(path)) << exitError.toStdString();
        // The message has to carry the system's reason as well as the path, so the user learns why
        // the write failed.
        EXPECT_TRUE(exitError.contains(QString::fromLocal8Bit(std::strerror(EFBIG))));
        EXPECT_EQ(saved.outcome, SettingsFile::Outcome::SaveFailed);
        ASSERT_EQ(prompts.count(), 1);
        EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
        EXPECT_EQ(prompts.last().text, "Can't save settings.");
        EXPECT_EQ(readFile(path), full);
        // Compares the complete listing, so a leftover file would appear as an extra name. QDir
        // sorts by name without regard to case, which puts the l of the playlist before
        // VPlinq.ini.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  (QStringList{QFileInfo(list).fileName(), "VPlinq.ini"}));
    }
    // The base class sets the path, so it has to run first. The files are written here, before a
    // limit is in force.
    void SetUp() override
    {
        SettingsExitTest::SetUp();
        writeFile(path, full);
        // 204 characters in all, which stays below the usual limit of 255 bytes for a file name on
        // Linux.
        list = dir.filePath(QString(200, QLatin1Char('l')) + ".m3u");
        writeFile(list, "");
    }
    QString list;
};

TEST_F(SettingsFullDiskTest, BesideTheFile)
{
    // 64 bytes are fewer than the sample file itself has, so any attempt to write a complete new
    // file breaks off part way.
    expectThePreviousFileKept(64);
}

TEST_F(SettingsFullDiskTest, InAFolderWhereOnlyTheFileItselfCanBeWritten)
{
    // Permission bits do not hold back root, so the folder would stay writable and the case under
    // test would not arise.
    RUN_AS_UNPRIVILEGED_USER();
    // Without write permission on the folder no new file can be created beside the old one, but
    // the old one can still be opened for writing. The stored playlist name grows from 8
    // characters to at least 204, far more than the 32 spare bytes allowed below. The permission
    // is restored at the end so that the temporary folder can be removed.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
    // Room for the old file, not for the new one.
    expectThePreviousFileKept(rlim_t(full.size()) + 32);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
}

} // namespace
