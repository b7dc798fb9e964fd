// Songs named from their ID3v1 or ID3v2 tags under each value of "[Linux] id3v2".
#include "mpeg/MPEGAudio.h"
#include "mpeg/NamingTag.h"
#include "songs/AnalyserTagReader.h"
#include "songs/SongLists.h"
#include "songs/TagPrefetcher.h"

#include "ID3v2Bytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace ID3v2Bytes;

// MPEG 1 Layer III frames, 128 kbit/s, 44100 Hz: 417 bytes each.
QByteArray frames(int count)
{
    // The body stays zero behind the four header bytes, and replace() swaps four bytes for four,
    // so the length holds at 417 and the next header starts exactly where the frame before it
    // ends: frames(3) is 1251 bytes with headers at 0, 417 and 834.
    QByteArray one(417, '\0');
    one.replace(0, 4, QByteArray("\xFF\xFB\x90\x64", 4));
    return one.repeated(count);
}

QByteArray id3v1(const QByteArray &title, const QByteArray &artist, const QByteArray &album = {},
                 int track = 0)
{
    // A fixed 128-byte record with zeros wherever nothing is written. The zero left at 125 is what
    // marks byte 126 as a track number in ID3v1.1. A text must fit its 30 bytes, as replace()
    // overwrites whatever lies behind it.
    QByteArray t(128, '\0');
    t.replace(0, 3, "TAG");
    t.replace(3, title.size(), title);
    t.replace(33, artist.size(), artist);
    t.replace(63, album.size(), album);
    t[126] = char(track);
    t[127] = char(255);
    return t;
}

QByteArray v2(const QByteArray &title, const QByteArray &artist)
{
    // Null and blank differ here: a null title or artist leaves its frame out, while "  " still
    // writes one. The explicit lengths 9 and 12 below keep the zero bytes inside the literals,
    // which would otherwise end them early.
    QByteArray frames3;
    if (!title.isNull())
        frames3 += text(3, "TIT2", title);
    if (!artist.isNull())
        frames3 += text(3, "TPE1", artist);
    // A comment goes through TagLib's frame factory, also on the workers.
    frames3 += text(3, "TALB", "V2 Album") + text(3, "TRCK", "7/10") +
               frame(3, "COMM", QByteArray("\0eng\0note", 9));
    // A picture, so the audio starts well after the tag.
    frames3 +=
        frame(3, "APIC", '\0' + QByteArray("image/png\0\x03\0", 12) + QByteArray(50000, 'p'));
    return tag(3, frames3, 0, 512);
}

// Google Test makes a new fixture for each test, so files and analyser settings do not carry over
// between tests; within a test the one analyser goes from file to file.
class ID3v2NamingTest : public ::testing::Test
{
protected:
    // The base name matters, since it is the expected song name when no tag serves. The file is
    // closed on return, so a reader that opens it afterwards finds the full contents.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return path;
    }
    // The given name is empty, so the result comes from the tag or, failing that, from the file
    // name. The setting stays in the analyser after the call.
    QString nameUnder(ID3v2Use use, const QString &file)
    {
        analyser.SetReadID3v2(use);
        AnalyserTagReader reader(analyser);
        return SongLists::songNameFor(file, QString(), reader.readTag(file));
    }
    QTemporaryDir dir;
    TMPEGAudio analyser;
};

TEST_F(ID3v2NamingTest, EachSettingNamesEachKindOfFile)
{
    // The size field of TPE1 follows its four-letter id; 0x00100000 claims 1,048,576 bytes in a
    // tag of little more than 50,000. The title frame before it is intact, yet the expected name
    // is the file's, so no part of this tag may name the song.
    QByteArray brokenV2 = v2("Broken", "Band");
    brokenV2.replace(brokenV2.indexOf("TPE1") + 4, 4, bigEndian(0x00100000, 4)); // past the tag
    struct Case
    {
        const char *file;
        QByteArray bytes;
        QString never, withoutV1, preferred;
    };
    const Case cases[] = {
        {"v1.mp3", frames(3) + id3v1("V1 Title", "V1 Band"), "V1 Band - V1 Title",
         "V1 Band - V1 Title", "V1 Band - V1 Title"},
        {"v2.mp3", v2("V2 Title", " V2 Band ") + frames(3), "v2", "V2 Band - V2 Title",
         "V2 Band - V2 Title"},
        {"both.mp3", v2("V2 Title", "V2 Band") + frames(3) + id3v1("V1 Title", "V1 Band"),
         "V1 Band - V1 Title", "V1 Band - V1 Title", "V2 Band - V2 Title"},
        // Without a title the ID3v2 tag is not preferred; alone it still names by its artist.
        {"both-untitled.mp3", v2({}, "V2 Band") + frames(3) + id3v1("V1 Title", "V1 Band"),
         "V1 Band - V1 Title", "V1 Band - V1 Title", "V1 Band - V1 Title"},
        {"v2-untitled.mp3", v2({}, "V2 Band") + frames(3), "v2-untitled", "V2 Band", "V2 Band"},
        {"v2-blank.mp3", v2("  ", {}) + frames(3), "v2-blank", "v2-blank", "v2-blank"},
        {"v2-broken.mp3", brokenV2 + frames(3), "v2-broken", "v2-broken", "v2-broken"},
        // No frames after the tag: no valid MPEG audio, so no tag names it.
        {"v2-silent.mp3", v2("V2 Title", "V2 Band") + QByteArray(2000, '\x11'), "v2-silent",
         "v2-silent", "v2-silent"},
        {"plain.mp3", frames(3), "plain", "plain", "plain"},
    };
    // The same analyser reads every file three times in a row, so a tag left over from the load
    // before would show up as a wrong name.
    for (const Case &c : cases) {
        const QString file = write(QString::fromLatin1(c.file), c.bytes);
        EXPECT_EQ(nameUnder(ID3v2Use::Never, file), c.never) << c.file;
        EXPECT_EQ(nameUnder(ID3v2Use::WithoutID3v1, file), c.withoutV1) << c.file;
        EXPECT_EQ(nameUnder(ID3v2Use::Preferred, file), c.preferred) << c.file;
    }
}

TEST_F(ID3v2NamingTest, TheNamingTagCarriesAlbumAndTrack)
{
    const QString both = write("both.mp3", v2("V2 Title", "V2 Band") + frames(3) +
                                               id3v1("V1 Title", "V1 Band", "V1 Album", 4));
    analyser.SetReadID3v2(ID3v2Use::Preferred);
    analyser.SetFileName(both);
    // One load serves several choices: the setting given to of() decides, not the Preferred the
    // analyser was loaded with.
    NamingTag t = NamingTag::of(analyser, ID3v2Use::WithoutID3v1);
    EXPECT_EQ(t.source, NamingTag::Source::ID3v1);
    EXPECT_EQ(t.album, "V1 Album");
    EXPECT_EQ(t.track, 4);
    t = NamingTag::of(analyser, ID3v2Use::Preferred);
    EXPECT_EQ(t.source, NamingTag::Source::ID3v2);
    EXPECT_EQ(t.artist, "V2 Band");
    EXPECT_EQ(t.album, "V2 Album");
    // TRCK holds "7/10"; the total after the slash is left off.
    EXPECT_EQ(t.track, 7);
    EXPECT_EQ(NamingTag::of(analyser, ID3v2Use::Never).source, NamingTag::Source::ID3v1);

    // The ID3v2 tag changes nothing the analyser reports of the file itself.
    TMPEGAudio plain;
    // No setting is made on this analyser, and by default it reads no ID3v2 tag, which makes it
    // the measure for the audio figures.
    plain.SetFileName(both);
    EXPECT_EQ(analyser.FirstFramePos(), plain.FirstFramePos());
    EXPECT_EQ(analyser.Duration(), plain.Duration());
    EXPECT_EQ(analyser.Title(), "V1 Title");
    EXPECT_FALSE(plain.ID3v2());
    ASSERT_TRUE(analyser.ID3v2());
    EXPECT_EQ(analyser.ID3v2()->title, "V2 Title");
    EXPECT_EQ(analyser.ID3v2()->comment, "note");

    // Each load replaces what the last one read.
    analyser.SetFileName(write("plain.mp3", frames(3)));
    EXPECT_FALSE(analyser.ID3v2());
}

TEST_F(ID3v2NamingTest, FilesFromTheEncodersTagger)
{
    const QString fixtures = QStringLiteral(VPLINQ_FIXTURES "/mpeg/");
    EXPECT_EQ(nameUnder(ID3v2Use::WithoutID3v1, fixtures + "id3v2-only-latin1.mp3"),
              QStringLiteral(u"Caf\u00e9 Band - Latin Title"));
    EXPECT_EQ(nameUnder(ID3v2Use::WithoutID3v1, fixtures + "id3v2-only-utf16.mp3"),
              QStringLiteral(u"B\u00e4nd - \u00dcn\u00efcode T\u00eftle \u0416"));
    EXPECT_EQ(nameUnder(ID3v2Use::Never, fixtures + "id3v2-only-utf16.mp3"), "id3v2-only-utf16");
    analyser.SetReadID3v2(ID3v2Use::Preferred);
    analyser.SetFileName(fixtures + "id3v2-only-latin1.mp3");
    ASSERT_TRUE(analyser.ID3v2());
    const ID3v2Tag &t = *analyser.ID3v2();
    EXPECT_EQ(t.version, 3);
    EXPECT_EQ(t.album, "Tagged LP");
    EXPECT_EQ(t.year, 2003);
    EXPECT_EQ(t.track, 5);
    EXPECT_EQ(t.genre, "Jazz");
    EXPECT_EQ(t.comment, "lame latin");
}

TEST_F(ID3v2NamingTest, WorkersReadAheadByTheSameRule)
{
    // A run long enough for workers; every file has only an ID3v2 tag.
    std::vector<QString> files;
    for (int i = 0; i < 64; ++i)
        files.push_back(write(QStringLiteral("w%1.mp3").arg(i),
                              v2("Song " + QByteArray::number(i), "Band") + frames(3)));
    // Without workers the loop below would say nothing about reading ahead.
    ASSERT_GT(TagPrefetcher::workersFor(qsizetype(files.size())), 0);
    for (ID3v2Use use : {ID3v2Use::WithoutID3v1, ID3v2Use::Never}) {
        analyser.SetReadID3v2(use);
        AnalyserTagReader shared(analyser);
        SongLists lists;
        lists.setTagReader(&shared);
        TagPrefetcher prefetch(lists, qsizetype(files.size()), [](const QString &f) { return f; });
        ASSERT_TRUE(prefetch.active());
        std::size_t pushed = 0;
        for (qsizetype i = 0; i < qsizetype(files.size()); ++i) {
            // Files are pushed in the order they are asked for later, as far ahead as the
            // prefetcher wants; pushed is the index of the next one, so none goes in twice.
            while (pushed < files.size() && prefetch.wantsMore())
                prefetch.push(files[pushed++]);
            prefetch.setCurrent(i);
            const std::optional<SongTag> t = prefetch.readTag(files[std::size_t(i)]);
            // These files have no ID3v1 tag, so Never leaves nothing to return, on a worker as
            // well.
            if (use == ID3v2Use::Never) {
                EXPECT_FALSE(t) << i;
            } else {
                ASSERT_TRUE(t) << i;
                EXPECT_EQ(t->title, QStringLiteral("Song %1").arg(i));
            }
        }
    }
}

} // namespace
