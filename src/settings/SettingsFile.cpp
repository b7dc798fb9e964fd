/*
 * Maps the ini file to the program's settings and back. Reading is driven by one table, kKeys:
 * each row pairs a section and key with a default and a variant field, and readKey picks the
 * parsing rule from the type of that field. Writing takes separate paths: small updates at exit,
 * hashing of a plain password, and a full rewrite from the dialog's values that carries over
 * layout keys and other sections from the old file. The writers spell most of their keys out
 * themselves, so a key renamed in the table has to be renamed there too.
 */
#include "settings/SettingsFile.h"

#include "base/WholeFileWriter.h"

#include "base/Prompts.h"
#include "settings/IniFile.h"
#include "settings/PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

using S = Settings;
using L = StoredLayout;
using K = SettingsFile::Key;
using T = SettingsFile::Type;
using A = Protection::Action;
using F = SettingsFile;

const QString kFileName = QStringLiteral("VPlinq.ini");

// Every key, in the order start-up reads them.
const K kKeys[] = {
    {"Playing", "Priority", T::Integer, "",
     "player priority 0 Idle .. 6 Time critical; other values leave it", F::PriorityField{}},
    {"Playing", "Random", T::Boolean, "1", "random button down (stored layout, written at exit)",
     F::RandomField{}},
    {"Playing", "Autostart", T::Boolean, "1", "automatic start playing", &S::autostart},
    {"Playing", "use ID3-Tag's", T::Boolean, "1", "always read/save ID3 tags", &S::useId3Tags},
    {"Playing", "Autoremove", T::Boolean, "1", "remove songs from list after playing",
     &S::autoremove},
    {"Playing", "Autorandom", T::Boolean, "1",
     "random play from available songs when the list is empty", &S::autorandom},
    {"Playing", "RemoveAfterBack", T::Boolean, "1", "Back removes the current song",
     &S::removeAfterBack},
    {"Playing", "AutoopenPlaylist", T::Text, "",
     "playlist read at first activation without arguments; may start with \\",
     &S::autoopenPlaylist},
    {"Playing", "AutoopenPlaylistSave", T::Boolean, "0",
     "at exit the last playlist becomes AutoopenPlaylist", &S::autoopenPlaylistSave},
    {"Pw", "Password", T::Text, "",
     "password, hash form (legacy plain accepted); trimmed; empty = none", &S::password},
    {"Pw", "Exit", T::Boolean, "1", "protected action", F::ActionField{A::Exit}},
    {"Pw", "Open Playlistfile", T::Boolean, "1", "protected action",
     F::ActionField{A::OpenPlaylistfile}},
    {"Pw", "Save Playlistfile", T::Boolean, "1", "protected action",
     F::ActionField{A::SavePlaylistfile}},
    {"Pw", "Add dir", T::Boolean, "1", "protected action", F::ActionField{A::AddDir}},
    {"Pw", "view ID3-Tag", T::Boolean, "0", "protected action", F::ActionField{A::ViewID3Tag}},
    {"Pw", "edit ID3-Tag", T::Boolean, "1", "protected action", F::ActionField{A::EditID3Tag}},
    {"Pw", "AddSel", T::Boolean, "0", "protected action", F::ActionField{A::AddSel}},
    {"Pw", "AddAll", T::Boolean, "0", "protected action", F::ActionField{A::AddAll}},
    {"Pw", "RemoveSel", T::Boolean, "0", "protected action", F::ActionField{A::RemoveSel}},
    {"Pw", "RemoveAll", T::Boolean, "0", "protected action", F::ActionField{A::RemoveAll}},
    {"Pw", "Play", T::Boolean, "0", "protected action", F::ActionField{A::Play}},
    {"Pw", "Pause", T::Boolean, "0", "protected action", F::ActionField{A::Pause}},
    {"Pw", "Stop", T::Boolean, "0", "protected action", F::ActionField{A::Stop}},
    {"Pw", "Back", T::Boolean, "0", "protected action", F::ActionField{A::Back}},
    {"Pw", "Next", T::Boolean, "0", "protected action", F::ActionField{A::Next}},
    {"Main", "singleinstance", T::Boolean, "1", "only one copy runs", &S::singleInstance},
    {"Main", "state", T::Integer, "0",
     "start-up window state 0 normal, 1 minimized, 2 tray, 3 maximized, 4 full screen", &S::state},
    {"Main", "zoom", T::Boolean, "1", "zoom on minimize/restore", &S::zoom},
    {"Main", "center", T::Boolean, "0", "centre the window instead of left/top", &S::center},
    {"Main", "dragdrop", T::Boolean, "1", "both song lists drag automatically", &S::dragDrop},
    {"Main", "leftlisthottrack", T::Boolean, "0", "hot tracking of the available songs list",
     &S::leftListHotTrack},
    {"Main", "leftlistgridlines", T::Boolean, "1", "grid lines of the available songs list",
     &S::leftListGridLines},
    {"Main", "leftlistheaders", T::Boolean, "1", "column headers of the available songs list",
     &S::leftListHeaders},
    {"Main", "leftlisttitles", T::Boolean, "1", "title panel of the available songs list visible",
     &S::leftListTitles},
    {"Main", "rightlisthottrack", T::Boolean, "0", "hot tracking of the play list",
     &S::rightListHotTrack},
    {"Main", "rightlistgridlines", T::Boolean, "0", "grid lines of the play list",
     &S::rightListGridLines},
    {"Main", "rightlistheaders", T::Boolean, "1", "column headers of the play list",
     &S::rightListHeaders},
    {"Main", "rightlisttitles", T::Boolean, "1", "title panel of the play list visible",
     &S::rightListTitles},
    {"Main", "left", T::Integer, "60", "window left (states 0..3; stored layout)",
     F::LayoutField{&L::left}},
    {"Main", "top", T::Integer, "50", "window top", F::LayoutField{&L::top}},
    {"Main", "width", T::Integer, "", "window width; default screen width - 120",
     F::LayoutField{&L::width}},
    {"Main", "height", T::Integer, "", "window height; default screen height - 100",
     F::LayoutField{&L::height}},
    {"Main", "splitter1", T::Integer, "", "right panel width; default its design width 304",
     F::LayoutField{&L::splitter1}},
    {"Main", "splitter2", T::Integer, "82", "memo panel height; negative keeps the design 78",
     F::LayoutField{&L::splitter2}},
    {"Main", "flatButtonPanel", T::Boolean, "0", "button row starts collapsed",
     F::CollapseField{0}},
    {"Main", "flatPanelLeftCaption", T::Boolean, "0", "left title starts collapsed",
     F::CollapseField{1}},
    {"Main", "flatPanelRightCaption", T::Boolean, "0", "right title starts collapsed",
     F::CollapseField{2}},
    {"Main", "flatItemsPanel", T::Boolean, "0", "tool column starts collapsed",
     F::CollapseField{3}},
    {"Main", "flatmemo", T::Boolean, "0", "memo panel starts collapsed", F::CollapseField{4}},
    {"Main", "flatsongpanel", T::Boolean, "0", "song panel starts collapsed", F::CollapseField{5}},
    {"Main", "flatpeakpanel", T::Boolean, "1", "peak panel starts collapsed", F::CollapseField{6}},
    {"Main", "flatpospanel", T::Boolean, "0", "position panel starts collapsed",
     F::CollapseField{7}},
    {"Main", "flatplayerpanel", T::Boolean, "0", "transport panel starts collapsed",
     F::CollapseField{8}},
    {"Style", "mainfont", T::Font, "", "font of the main window", F::FontField{&S::mainFont}},
    {"Style", "mainbackgrd", T::Colour, "", "background of the main window",
     F::ColourField{&S::mainBackground}},
    {"Style", "leftlistfont", T::Font, "", "font of the available songs list",
     F::FontField{&S::leftListFont}},
    {"Style", "leftlistbackgrd", T::Colour, "", "background of the available songs list",
     F::ColourField{&S::leftListBackground}},
    {"Style", "rightlistfont", T::Font, "", "font of the play list",
     F::FontField{&S::rightListFont}},
    {"Style", "rightlistbackgrd", T::Colour, "", "background of the play list",
     F::ColourField{&S::rightListBackground}},
    {"Style", "playerfontcolor", T::Colour, "",
     "text colour of the song button and player labels (design: navy)",
     F::ColourField{&S::playerFontColor}},
    {"Style", "scrollandpostime", T::Integer, "1000", "player poll interval, ms (1..32767)",
     F::IntervalField{&S::scrollAndPosTime}},
    {"Style", "peakleveltime", T::Integer, "100", "peak timer interval, ms (1..32767)",
     F::IntervalField{&S::peakLevelTime}},
    {"Linux", "forwardfiles", T::Integer, "0",
     "files given to a second start: 0 only raise the first, 1 add them, 2 add and queue them",
     &S::forwardFiles},
    {"Linux", "relativeplaylists", T::Boolean, "0",
     "M3U/PLS exports name songs at or below the playlist's folder relative to it",
     &S::relativePlaylists},
    {"Linux", "keepqueue", T::Boolean, "0",
     "the play list and the playing point are kept over a restart (VPlinq-queue.m3u)",
     &S::keepQueue},
    {"Linux", "shufflebag", T::Boolean, "0",
     "random and Autorandom repeat no song until every one has played", &S::shuffleBag},
    {"Linux", "id3codepage", T::Text, "1252",
     "code page of ID3v1 texts: 1252, 1250, 1251, iso-8859-1/2/5/7/9/15, or detect (per tag)",
     F::CodePageField{}},
    {"Linux", "id3v2", T::Integer, "1",
     "songs named from their ID3v2 tags: 0 never, 1 when the file has no ID3v1 tag, 2 whenever "
     "the ID3v2 tag has a title",
     F::ID3v2Field{}},
    {"Linux", "volume", T::Integer, "100",
     "software volume of the player in percent (0..100), set with the player panel's slider",
     F::PercentField{&S::volume}},
};

// Indexed by the same number as CollapseField in kKeys, so 4 is flatmemo in both. Reordering one
// without the other would make writeExitKeys store one panel's state under another panel's key.
const char *const kCollapseKeys[StoredLayout::CollapseCount] = {
    "flatButtonPanel", "flatPanelLeftCaption", "flatPanelRightCaption", "flatItemsPanel",
    "flatmemo",        "flatsongpanel",        "flatpeakpanel",         "flatpospanel",
    "flatplayerpanel"};

// Joins several lambdas into one callable that picks its operator() by argument type. A field type
// added to the variant without a lambda that accepts it then stops the build instead of being
// skipped at run time.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Lets the base types be deduced from the lambdas, whose types have no names to write as template
// arguments.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Text that parses to no number counts as 0, so an empty default is usable here. Boolean rows go
// through it as well: "1" gives 1, which the callers turn into true.
qint32 defaultInteger(const K &k)
{
    return IniFile::parseInteger(QString::fromLatin1(k.defaultValue)).value_or(0);
}

// A number out of range gives def, not the nearest bound: with def 100, a stored -5 reads as 100
// and not as 0. A key without a number gives def too.
int percentOr(const IniFile &ini, const QString &section, const QString &key, int def)
{
    const std::optional<qint32> v = ini.readInteger(section, key);
    return v && *v >= 0 && *v <= 100 ? *v : def;
}

// The volume row of kKeys repeats this section, key and default as literals. They have to agree,
// because writeExitVolume uses these to work out which volume the next start would read.
const QString kLinuxSection = QStringLiteral("Linux");
const QString kVolumeKey = QStringLiteral("volume");
constexpr int kDefaultVolume = 100;

// The type held in k.field decides everything here; the row's Type column plays no part. The
// caller passes the same fontChain for each row, so this call can depend on the rows read before
// it.
void readKey(const IniFile &ini, const K &k, Settings &s, FontValue &fontChain)
{
    const QString section = QString::fromLatin1(k.section);
    const QString key = QString::fromLatin1(k.key);
    std::visit(
        Overloaded{
            [&](bool S::*m) { s.*m = ini.readBool(section, key, defaultInteger(k) != 0); },
            [&](int S::*m) { s.*m = ini.readInteger(section, key, defaultInteger(k)); },
            [&](QString S::*m) {
                s.*m = ini.readString(section, key, QString::fromLatin1(k.defaultValue));
                // Among the text rows the password alone is trimmed, told apart by comparing
                // member pointers. hashPlainPasswordIn trims in the same way, so both see the same
                // password in a file with stray blanks around it.
                if (m == &S::password)
                    s.*m = (s.*m).trimmed();
            },
            [&](F::ActionField f) {
                s.protectedActions[int(f.action)] =
                    ini.readBool(section, key, defaultInteger(k) != 0);
            },
            [&](F::CollapseField f) { s.layout.collapsed[f.index] = ini.readBool(section, key); },
            [&](F::RandomField) { s.layout.random = ini.readBool(section, key); },
            [&](F::LayoutField f) { s.layout.*f.member = ini.readInteger(section, key); },
            [&](F::ColourField f) {
                // A key without a number leaves the colour empty instead of inventing one, so
                // whoever uses the settings can still tell that no colour was chosen.
                const std::optional<qint32> v = ini.readInteger(section, key);
                s.*f.member = v ? colorFromValue(*v) : std::nullopt;
            },
            [&](F::FontField f) {
                // TextToFont works on the running font, not on a fresh one, so what one font row
                // leaves there is the starting point of the next. Without a text, or when the
                // conversion reports failure, the member keeps the value Settings gave it.
                const std::optional<QString> text = ini.readString(section, key);
                if (text && TextToFont(*text, fontChain))
                    s.*f.member = fontChain;
            },
            [&](F::PriorityField) {
                // A missing key or a number such as 7 leaves the priority as Settings initialised
                // it; the row's empty default is not turned into 0, which would be a real
                // priority.
                const std::optional<qint32> v = ini.readInteger(section, key);
                if (v && *v >= 0 && *v <= 6)
                    s.priority = *v;
            },
            [&](F::IntervalField f) {
                // Out of range means the row's default, not the nearest bound: a scrollandpostime
                // of 0 reads as 1000, not as 1. This keeps a bad entry from producing an extremely
                // fast timer.
                const std::optional<qint32> v = ini.readInteger(section, key);
                s.*f.member =
                    v && *v >= F::MinInterval && *v <= F::MaxInterval ? *v : defaultInteger(k);
            },
            [&](F::CodePageField) {
                // A missing text and one that fromSetting does not recognise both end as a
                // default-constructed CodePage. The row's default text is not consulted, so
                // changing it in the table alone has no effect on reading.
                const std::optional<QString> text = ini.readString(section, key);
                s.id3CodePage =
                    text ? CodePage::fromSetting(*text).value_or(CodePage()) : CodePage();
            },
            [&](F::ID3v2Field) {
                // The range is checked before the cast, because a cast from int would accept any
                // number. A stored 3 therefore reads as the row's default, 1.
                const std::optional<qint32> v = ini.readInteger(section, key);
                s.id3v2 = v && *v >= 0 && *v <= 2 ? ID3v2Use(*v) : ID3v2Use(defaultInteger(k));
            },
            [&](F::PercentField f) {
                s.*f.member = percentOr(ini, section, key, defaultInteger(k));
            },
        },
        k.field);
}

// The form in which the table gives its boolean defaults, used for each flag of a rewritten file.
QString b(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

const QString kPwSection = QStringLiteral("Pw");
const QString kPasswordKey = QStringLiteral("Password");

// A plain password must not stay in the clear past the first write of the file. Hashing can only
// fail for want of memory; the file then keeps what it had.
bool hashPlainPasswordIn(IniFile &ini)
{
    const QString stored = ini.readString(kPwSection, kPasswordKey, QString()).trimmed();
    // A value already in hash form must not be hashed again, or the hash text itself would become
    // the password. This also makes the function repeatable. False tells the caller that nothing
    // in ini was changed, so there is no reason to save.
    if (stored.isEmpty() || PasswordHash::isHashForm(stored))
        return false;
    try {
        ini.writeString(kPwSection, kPasswordKey, PasswordHash::hash(stored));
    } catch (const std::runtime_error &) {
        return false;
    }
    return true;
}

// Names the sections that rewriteContents writes itself. Case is ignored so that an old [main] is
// not carried over beside the new [Main]. Linux is not among them: in a rewrite it comes from the
// handed-in sections or else from the old file.
bool isOwnSection(const QString &name)
{
    for (const char *own : {"Playing", "Pw", "Main", "Style"})
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

std::span<const SettingsFile::Key> SettingsFile::keys()
{
    // The table has static storage, so the returned view stays valid after the call.
    return kKeys;
}

// Puts the Linux settings into the form that rewriteContents takes as an extra section. Such a
// section replaces the old file's section of the same name as a whole, so a Linux key added to
// kKeys has to be added here too, or a rewrite with this section drops it.
ExtraSection SettingsFile::linuxSection(const Settings &s)
{
    // The volume is clamped because percentOr rejects numbers out of range: -5 goes out as 0,
    // while a raw -5 would come back as the default 100.
    return {QStringLiteral("Linux"),
            {{QStringLiteral("forwardfiles"), QString::number(s.forwardFiles)},
             {QStringLiteral("relativeplaylists"), b(s.relativePlaylists)},
             {QStringLiteral("keepqueue"), b(s.keepQueue)},
             {QStringLiteral("shufflebag"), b(s.shuffleBag)},
             {QStringLiteral("id3codepage"), s.id3CodePage.setting()},
             {QStringLiteral("id3v2"), QString::number(int(s.id3v2))},
             {kVolumeKey, QString::number(std::clamp(s.volume, 0, 100))}}};
}

// The first regular file wins: the current directory, then the program's directory. Otherwise the
// config-folder path is returned without a look at whether anything is there, so callers have to
// cope with a missing file. A directory that bears the file's name does not count as a find.
QString SettingsFile::locate(const QString &currentDir, const QString &programDir,
                             const QString &configHome)
{
    const QFileInfo here(QDir(currentDir).filePath(kFileName));
    if (here.isFile())
        return here.absoluteFilePath();
    const QFileInfo program(QDir(programDir).filePath(kFileName));
    if (program.isFile())
        return program.absoluteFilePath();
    return QDir(configHome).filePath(QStringLiteral("VPlinq/") + kFileName);
}

QString SettingsFile::locate()
{
    // The XDG base directory rules call for an absolute path, so a relative value is treated like
    // an unset one. Otherwise the place of the settings would move with the current directory.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return locate(QDir::currentPath(), QCoreApplication::applicationDirPath(), configHome);
}

Settings SettingsFile::read(const IniFile &ini, const FontValue &defaultFont)
{
    Settings s;
    // Starts as the caller's font and then passes from row to row, so the order of the font rows
    // in kKeys affects the result: mainfont is read before the two list fonts.
    FontValue fontChain = defaultFont;
    for (const Key &k : kKeys)
        readKey(ini, k, s, fontChain);
    return s;
}

Settings SettingsFile::read(const QString &fileName, const FontValue &defaultFont)
{
    IniFile ini(fileName);
    ini.load();
    return read(ini, defaultFont);
}

// Compares the window's state with stored, the values last known from the file, and writes the
// keys that differ. The new values gather in a copy, next, and reach stored at the very end, so an
// early return leaves the caller's record as it was.
void SettingsFile::writeExitKeys(const QString &fileName, const ExitLayout &now,
                                 StoredLayout &stored)
{
    // Leaving the program creates no settings file; that is left to rewrite, which asks the user
    // first.
    if (!QFileInfo(fileName).isFile())
        return;
    IniFile ini(fileName);
    ini.load();
    StoredLayout next = stored;
    const QString main = QStringLiteral("Main");
    const QString playing = QStringLiteral("Playing");
    // Seeds the flag, so a plain password in the file is reason enough to save even when the
    // layout has not changed.
    bool changed = hashPlainPasswordIn(ini);

    for (int i = 0; i < StoredLayout::CollapseCount; ++i) {
        if (next.collapsed[i] != now.collapsed[i]) {
            ini.writeBool(main, QString::fromLatin1(kCollapseKeys[i]), now.collapsed[i]);
            next.collapsed[i] = now.collapsed[i];
            changed = true;
        }
    }
    // A name with a line break cannot be stored as one line; the key keeps its old value.
    if (now.autoopenPlaylistSave && QFileInfo(now.lastPlaylist).isFile() &&
        !now.lastPlaylist.contains(u'\n') && !now.lastPlaylist.contains(u'\r')) {
        // Unlike the values around it, this one is not compared with the old entry, so with the
        // option on, an existing last playlist leads to a save at each exit.
        ini.writeString(playing, QStringLiteral("AutoopenPlaylist"), now.lastPlaylist);
        changed = true;
    }
    // storedValue is empty when the file held no such number, and an empty optional differs from
    // each int. A missing key is therefore written even if the window stands at the default: no
    // left in the file and a window at 60 gives left=60.
    const auto writeInt = [&](const char *key, std::optional<int> &storedValue, int value) {
        if (storedValue != value) {
            ini.writeInteger(main, QString::fromLatin1(key), value);
            storedValue = value;
            changed = true;
        }
    };
    // Without a normal geometry the four keys keep what the file holds, so the position for the
    // next start is not overwritten.
    if (now.normalGeometry) {
        writeInt("left", next.left, now.normalGeometry->x());
        writeInt("top", next.top, now.normalGeometry->y());
        writeInt("width", next.width, now.normalGeometry->width());
        writeInt("height", next.height, now.normalGeometry->height());
    }
    writeInt("splitter1", next.splitter1, now.splitter1);
    // The test looks at memoHeight but the value written is memoExpandedHeight. With 82 stored, a
    // memoHeight of 20 and a memoExpandedHeight of 82, the test succeeds and 82 is written again,
    // so the 20 does not reach the file.
    if (next.splitter2 != now.memoHeight) {
        ini.writeInteger(main, QStringLiteral("splitter2"), now.memoExpandedHeight);
        next.splitter2 = now.memoExpandedHeight;
        changed = true;
    }
    if (next.random != now.random) {
        ini.writeBool(playing, QStringLiteral("Random"), now.random);
        next.random = now.random;
        changed = true;
    }
    // At this point next still equals stored, so nothing is lost by returning without the
    // assignment below.
    if (!changed)
        return;
    ini.save();
    // Lets a later call compare with the values just written instead of those from start-up.
    stored = next;
}

// Works on a freshly loaded copy of the file, apart from writeExitKeys, because the volume belongs
// to the Linux section and not to the stored layout. Call the two one after the other, so that the
// second load sees the first save.
void SettingsFile::writeExitVolume(const QString &fileName, int volume)
{
    if (!QFileInfo(fileName).isFile())
        return;
    IniFile ini(fileName);
    ini.load();
    volume = std::clamp(volume, 0, 100);
    // Compares with what a start would read, not with the raw text. A file without the key counts
    // as 100, so a volume left at 100 adds no key. The clamp has to come first: 130 becomes 100
    // and then matches as well.
    if (percentOr(ini, kLinuxSection, kVolumeKey, kDefaultVolume) == volume)
        return;
    ini.writeInteger(kLinuxSection, kVolumeKey, volume);
    ini.save();
}

// Replaces a plain password on its own, without the other exit values. The file is written just
// when a hash was really put in; a missing file, an empty password, a finished hash or a failed
// hashing leaves it untouched.
void SettingsFile::hashPlainPassword(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return;
    IniFile ini(fileName);
    ini.load();
    if (hashPlainPasswordIn(ini))
        ini.save();
}

// Builds the whole text of the new file in memory and leaves the disk alone. storedPassword is
// written as given, so the caller must have hashed it already. old may be null; layout values that
// the dialog does not supply are then left out.
QByteArray SettingsFile::rewriteContents(const DialogValues &v, const QString &storedPassword,
                                         const IniFile *old)
{
    const QString main = QStringLiteral("Main");
    // The window's value, else what the old file holds (a value that is no number is missing).
    const auto layoutLines = [&]() {
        QStringList out;
        // The layout and collapse keys in the order start-up reads them.
        for (const Key &k : kKeys) {
            const QString key = QString::fromLatin1(k.key);
            if (const auto *number = std::get_if<LayoutField>(&k.field)) {
                // When neither source has a value the line is omitted, not filled with a number.
                // For width this matters, since its default depends on the screen and would
                // otherwise be frozen in the file.
                std::optional<int> value = v.layout.*number->member;
                if (!value && old)
                    value = old->readInteger(main, key);
                if (value)
                    out << key + u'=' + QString::number(*value);
            } else if (const auto *collapse = std::get_if<CollapseField>(&k.field)) {
                std::optional<bool> value = v.layout.collapsed[std::size_t(collapse->index)];
                if (!value && old)
                    value = old->readBool(main, key);
                if (value)
                    out << key + u'=' + b(*value);
            }
        }
        return out;
    };
    // Follows the same fallback as the layout keys, but separately, because Random belongs to
    // [Playing] and the loop above builds lines for [Main].
    std::optional<bool> random = v.layout.random;
    if (!random && old)
        random = old->readBool(QStringLiteral("Playing"), QStringLiteral("Random"));

    QStringList lines;
    lines << QStringLiteral("[Playing]") << u"Priority="_qs + QString::number(v.priority);
    if (random)
        lines << u"Random="_qs + b(*random);
    lines << u"Autostart="_qs + b(v.autostart) << u"use ID3-Tag's="_qs + b(v.useId3Tags)
          << u"Autoremove="_qs + b(v.autoremove) << u"Autorandom="_qs + b(v.autorandom)
          << u"RemoveAfterBack="_qs + b(v.removeAfterBack)
          << u"AutoopenPlaylist="_qs + v.autoopenPlaylist.trimmed()
          << u"AutoopenPlaylistSave="_qs + b(v.autoopenPlaylistSave) << QString();
    lines << QStringLiteral("[Pw]") << u"Password="_qs + storedPassword;
    // These names come from Protection::key, while readKey takes them from kKeys. Both have to
    // spell a key alike, or a saved flag would be missed at the next start and replaced by its
    // default.
    for (int i = 0; i < Protection::ActionCount; ++i)
        lines << Protection::key(Protection::Action(i)) + u'=' + b(v.protectedActions[i]);
    lines << QString();
    lines << QStringLiteral("[Main]") << u"singleinstance="_qs + b(v.singleInstance)
          << u"state="_qs + QString::number(v.state) << u"zoom="_qs + b(v.zoom)
          << u"center="_qs + b(v.center) << u"dragdrop="_qs + b(v.dragDrop)
          << u"leftlisthottrack="_qs + b(v.leftListHotTrack)
          << u"leftlistgridlines="_qs + b(v.leftListGridLines)
          << u"leftlistheaders="_qs + b(v.leftListHeaders)
          << u"leftlisttitles="_qs + b(v.leftListTitles)
          << u"rightlisthottrack="_qs + b(v.rightListHotTrack)
          << u"rightlistgridlines="_qs + b(v.rightListGridLines)
          << u"rightlistheaders="_qs + b(v.rightListHeaders)
          << u"rightlisttitles="_qs + b(v.rightListTitles) << layoutLines() << QString();
    // Fonts go out through FontToText for TextToFont to read back, and colours as decimal numbers
    // for colorFromValue.
    lines << QStringLiteral("[Style]") << u"mainfont="_qs + FontToText(v.mainFont)
          << u"mainbackgrd="_qs + QString::number(v.mainBackground)
          << u"leftlistfont="_qs + FontToText(v.leftListFont)
          << u"leftlistbackgrd="_qs + QString::number(v.leftListBackground)
          << u"rightlistfont="_qs + FontToText(v.rightListFont)
          << u"rightlistbackgrd="_qs + QString::number(v.rightListBackground)
          << u"playerfontcolor="_qs + QString::number(v.playerFontColor)
          << u"scrollandpostime="_qs + QString::number(v.scrollAndPosTime)
          << u"peakleveltime="_qs + QString::number(v.peakLevelTime) << QString();

    // The sections of other parts: the ones handed in, then the old file's others as they stand.
    const auto handed = [&](const QString &name) {
        // Ignoring case makes an old [linux] give way to a handed-in Linux section, instead of
        // both ending up in the file.
        for (const ExtraSection &e : v.extraSections)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Cuts the blank lines at the end of the body and puts a single one back. Lines kept from an
    // old file could otherwise grow by one blank line with each rewrite. The body is taken by
    // value, so the old file's section is not altered.
    const auto addSection = [&](const QString &name, QStringList body) {
        while (!body.isEmpty() && body.back().trimmed().isEmpty())
            body.removeLast();
        lines << u'[' + name + u']' << body << QString();
    };
    for (const ExtraSection &e : v.extraSections) {
        // An own name would put a second [Main] or the like into the file, and a ] inside a name
        // would end the header too early, so such sections are dropped.
        if (isOwnSection(e.name) || e.name.contains(u']'))
            continue;
        QStringList body;
        for (const auto &[key, value] : e.values)
            body << key + u'=' + value;
        addSection(e.name, body);
    }
    if (old) {
        // A section goes over either whole or not at all. Keys are not merged: what an old section
        // holds beyond the handed-in one of the same name is gone after the rewrite.
        for (const IniFile::Section &section : old->sections())
            if (!isOwnSection(section.name) && !handed(section.name))
                addSection(section.name, section.lines);
    }

    QByteArray out;
    for (const QString &line : lines) {
        // A line break inside a value would forge keys of its own.
        QString clean = line;
        // Removing the breaks joins the pieces: a value of "a", a line break and "Exit=0" stays
        // one line ending in "aExit=0", and no separate Exit key appears.
        clean.remove(u'\r');
        clean.remove(u'\n');
        out += clean.toUtf8();
        out += "\r\n";
    }
    return out;
}

// Runs in a fixed order: ask if the file is missing, load the old one, open the writer, settle the
// password, build the text, write and commit. Failures to open, hash or write show an error box
// and set the outcome. Declining the question returns the result as constructed, without a box.
SettingsFile::RewriteResult SettingsFile::rewrite(const QString &fileName,
                                                  const DialogValues &values, Prompts &prompts)
{
    RewriteResult result;
    if (!QFileInfo::exists(fileName)) {
        const Prompts::Button answer =
            prompts.message(Prompts::Icon::Question, QStringLiteral("Confirm"),
                            QStringLiteral("Can't find Inifile.\nCreate a new one?\n\n") +
                                QDir::toNativeSeparators(fileName),
                            Prompts::Yes | Prompts::Cancel, Prompts::Yes);
        if (answer != Prompts::Yes)
            return result;
        // The config-folder location may not exist yet.
        QDir().mkpath(QFileInfo(fileName).absolutePath());
    }

    // What the old file holds beyond the dialog's values: layout keys and other sections.
    IniFile old(fileName);
    // Loaded before the writer opens the same name, so the values carried over do not depend on
    // what opening does to the file. For a newly created file there is nothing to carry over.
    old.load();

    // Opened before the password is dealt with, so a place that cannot be written is reported
    // without the cost of a hash.
    WholeFileWriter file(fileName);
    if (!file.open()) {
        prompts.error(QStringLiteral("Error"),
                      QStringLiteral("Can't open inifile to write settings."));
        result.outcome = Outcome::NotOpened;
        return result;
    }

    // A plain password from an older file is hashed here; an edited one replaces it.
    QString password;
    try {
        // An edited password that is blank removes the password: it trims to nothing and is stored
        // empty, not as the hash of an empty text. No edited password at all means unchanged, and
        // the stored one is used.
        if (values.editedPassword) {
            const QString typed = values.editedPassword->trimmed();
            password = typed.isEmpty() ? QString() : PasswordHash::hash(typed);
        } else {
            password = PasswordHash::storedForm(values.storedPassword.trimmed());
        }
    } catch (const std::runtime_error &) {
        // Hashing needs memory; without it the old file and the old password stay.
        file.cancel();
        prompts.error(QStringLiteral("Error"), QStringLiteral("Can't save settings."));
        result.outcome = Outcome::SaveFailed;
        // Hands back the previous password exactly as it came in, since the edit did not take
        // effect.
        result.storedPassword = values.storedPassword;
        return result;
    }
    result.storedPassword = password;

    const QByteArray bytes = rewriteContents(values, password, &old);
    // The order of the two calls matters: after a failed write the commit is skipped, so
    // incomplete contents are not committed.
    if (!file.write(bytes) || !file.commit()) {
        prompts.error(QStringLiteral("Error"), QStringLiteral("Can't save settings."));
        result.outcome = Outcome::SaveFailed;
        return result;
    }
    result.outcome = Outcome::Saved;
    return result;
}
