// Reading ID3v2 tags: text shapes, tag shapes, broken tags.
#include "mpeg/ID3v2Tag.h"
#include "mpeg/MPEGAudio.h"

#include "ID3v2Bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace ID3v2Bytes;

// Copies the string's 16-bit units as they lie in memory, so the result is little-endian on a
// little-endian host. No byte order mark or closing zero is added.
QByteArray utf16le(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

// Builds each unit from its high and then its low byte, so the order does not depend on the host:
// U+0416 gives 04 16.
QByteArray utf16be(const QString &s)
{
    QByteArray b;
    for (QChar c : s)
        b.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    return b;
}

// The result is empty when the bytes hold no readable tag, which is what the tests on broken input
// look for.
std::optional<ID3v2Tag> parse(const QByteArray &bytes)
{
    return ID3v2Tag::fromBytes(bytes);
}

TEST(ID3v2Tag, TextEncodingsReadTheSame)
{
    // The first accented letter fits in ISO-8859-1 and the Cyrillic one does not. Its two bytes
    // are both non-zero, so swapping them would give a different character.
    const QString e = QStringLiteral(u"Caf\u00e9 \u0416");
    const QByteArray le = QByteArray("\xFF\xFE", 2) + utf16le(e);
    const QByteArray be = QByteArray("\xFE\xFF", 2) + utf16be(e);
    struct Case
    {
        const char *what;
        int version;
        QByteArray body; // of TIT2: encoding byte and text
        QString title;
    };
    // The first byte of each body names the encoding: 0 for ISO-8859-1, 1 for UTF-16, 2 for
    // UTF-16BE and 3 for UTF-8. Bodies that contain a zero byte are given with their length, since
    // a plain C string would end there.
    const Case cases[] = {
        {"ISO-8859-1", 3, QByteArray("\0Caf\xE9", 5), QStringLiteral(u"Caf\u00e9")},
        {"UTF-16, little-endian mark", 3, '\x01' + le, e},
        {"UTF-16, big-endian mark", 3, '\x01' + be, e},
        {"UTF-16 without a mark (big-endian)", 3, '\x01' + utf16be(e), e},
        {"UTF-16BE", 4, '\x02' + utf16be(e), e},
        {"UTF-8", 4, '\x03' + e.toUtf8(), e},
        {"UTF-16 in 2.2", 2, '\x01' + le, e},
        {"terminating zero", 3, QByteArray("\0Song\0", 6), QStringLiteral("Song")},
    };
    for (const Case &c : cases) {
        // Version 2.2 has three-letter frame names, so the title frame is chosen by version.
        const QByteArray id = c.version == 2 ? "TT2" : "TIT2";
        const std::optional<ID3v2Tag> t = parse(tag(c.version, frame(c.version, id, c.body)));
        ASSERT_TRUE(t) << c.what;
        EXPECT_EQ(t->version, c.version) << c.what;
        EXPECT_EQ(t->title, c.title) << c.what;
    }
}

TEST(ID3v2Tag, FieldsOfEachVersion)
{
    // 2.2 names its frames with three letters.
    std::optional<ID3v2Tag> t = parse(
        tag(2, text(2, "TT2", "Old Title") + text(2, "TP1", "Old Band") + text(2, "TAL", "LP") +
                   text(2, "TYE", "1987") + text(2, "TRK", "4") + text(2, "TCO", "(13)") +
                   frame(2, "COM", QByteArray("\0eng\0old comment", 16))));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->version, 2);
    EXPECT_EQ(t->title, "Old Title");
    EXPECT_EQ(t->artist, "Old Band");
    EXPECT_EQ(t->album, "LP");
    EXPECT_EQ(t->year, 1987);
    EXPECT_EQ(t->track, 4);
    // The value (13) is an index into the ID3v1 genre list, where 13 is Pop.
    EXPECT_EQ(t->genre, "Pop");
    // The frame holds an encoding byte, the language eng, an empty description closed by a zero,
    // and then the text, 16 bytes in all.
    EXPECT_EQ(t->comment, "old comment");

    // 2.3 with padding; the first frame of a kind counts; the comment without a description
    // wins over one with.
    t = parse(tag(3,
                  text(3, "TIT2", "Title") + text(3, "TIT2", "Second title") +
                      text(3, "TPE1", "Band") + text(3, "TYER", "2001") + text(3, "TRCK", "3/12") +
                      frame(3, "COMM", QByteArray("\0engiTunNORM\0 0000", 18)) +
                      frame(3, "COMM", QByteArray("\0eng\0the comment", 16)) +
                      frame(3, "COMM", QByteArray("\0eng\0later", 10)),
                  0, 200));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, "Title");
    EXPECT_EQ(t->artist, "Band");
    EXPECT_EQ(t->year, 2001);
    // Of 3/12, track and total, only the part before the slash counts.
    EXPECT_EQ(t->track, 3);
    // The first COMM has the description iTunNORM and is passed over although it comes first. The
    // two after it have none, and the earlier of them is taken.
    EXPECT_EQ(t->comment, "the comment");
    // Fields without a frame stay empty in a tag that is otherwise readable.
    EXPECT_TRUE(t->album.isEmpty());
    EXPECT_TRUE(t->genre.isEmpty());

    // 2.4: several values, the first is the name; the recording time gives the year.
    t = parse(tag(
        4, frame(4, "TIT2", QByteArray("\x03One\0Two", 8)) +
               frame(4, "TPE1",
                     '\x03' + QStringLiteral(u"B\u00e4nd").toUtf8() + QByteArray("\0Guest", 6)) +
               text(4, "TDRC", "2019-05-06T10:00") + text(4, "TRCK", "12")));
    ASSERT_TRUE(t);
    // A zero separates the values inside one frame, so One is the title and Two is dropped.
    EXPECT_EQ(t->title, "One");
    EXPECT_EQ(t->artist, QStringLiteral(u"B\u00e4nd"));
    // The year is the leading part of the timestamp 2019-05-06T10:00.
    EXPECT_EQ(t->year, 2019);
    EXPECT_EQ(t->track, 12);
}

TEST(ID3v2Tag, GenreForms)
{
    // A number counts as an index with or without brackets, and RX and CR stand for Remix and
    // Cover. A value that is not wholly a number, such as 17a, is kept as free text.
    const std::pair<QByteArray, QString> cases[] = {
        {"(17)", "Rock"},  {"17", "Rock"},    {"(17)Rock", "Rock"}, {"Shoegaze", "Shoegaze"},
        {"(RX)", "Remix"}, {"(CR)", "Cover"}, {"17a", "17a"},       {"RX", "Remix"},
    };
    for (int version : {3, 4})
        for (const auto &[value, name] : cases) {
            const std::optional<ID3v2Tag> t = parse(tag(version, text(version, "TCON", value)));
            ASSERT_TRUE(t) << value.constData();
            EXPECT_EQ(t->genre, name) << version << " " << value.constData();
        }
    // 2.4 lists several genres; the first counts.
    const std::optional<ID3v2Tag> t = parse(tag(4, frame(4, "TCON",
                                                         QByteArray("\x00"
                                                                    "8\0Pop",
                                                                    6))));
    // After the encoding byte the frame holds 8, a zero and Pop. Index 8 is Jazz, so the genre
    // comes from the number and Pop is ignored.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->genre, "Jazz");
}

TEST(ID3v2Tag, UnsynchronisationCompressionExtendedHeadersAndLargePictures)
{
    // 0xFF followed by 0xE0 looks like the start of an MPEG frame. Unsynchronisation puts a zero
    // between the two, and a reader that left it in would return a title with an extra character.
    const QByteArray title("\0Fr\xFF\xE0me", 7); // an 0xFF that unsynchronisation escapes
    const QString expected = QString::fromLatin1("Fr\xFF\xE0me");
    // The body is an encoding byte, the MIME type, the picture type and an empty description, then
    // 3 MiB of 0xFF. Each of those bytes is followed by 0xFF or 0xFB and so needs an escape, which
    // makes this stretch about twice as long in the tag.
    const QByteArray picture = '\0' + QByteArray("image/jpeg\0\x03\0", 13) +
                               QByteArray(3 * 1024 * 1024, '\xFF') + QByteArray("\xFB\x90\x64");

    // 2.3: the whole body at once, frame headers and a picture included.
    std::optional<ID3v2Tag> t =
        parse(tag(3,
                  unsynchronised(frame(3, "APIC", picture) + frame(3, "TIT2", title) +
                                 text(3, "TPE1", "After the picture")),
                  0x80));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, expected);
    // The artist frame lies behind the picture. It is found only if the picture's size is counted
    // in bytes after the escapes are taken out, as 2.3 frame headers state it.
    EXPECT_EQ(t->artist, "After the picture");

    // 2.4: per frame (format flag 0x02, with a data length indicator 0x01) and by the header flag.
    t = parse(tag(4, frame(4, "TIT2", syncsafe(quint32(title.size())) + unsynchronised(title),
                           QByteArray("\0\x03", 2)) +
                         text(4, "TPE1", "Plain")));
    // The length indicator holds 7, the title's size before escaping. The second frame has no
    // flags and must be read as it stands.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, expected);
    EXPECT_EQ(t->artist, "Plain");
    t = parse(tag(4, frame(4, "TIT2", unsynchronised(title)), 0x80));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, expected);
    // A compressed 2.4 frame (zlib, with its data length indicator).
    const QByteArray raw = QByteArray("\x03") + QStringLiteral(u"Zipp\u00e9d").toUtf8();
    // qCompress puts a four-byte length of its own before the zlib data, and mid(4) removes it
    // because the frame carries the length in its indicator instead. The flags 0x09 are 0x08 for
    // compression and 0x01 for that indicator.
    t = parse(tag(4, frame(4, "TPE1", syncsafe(quint32(raw.size())) + qCompress(raw).mid(4),
                           QByteArray("\0\x09", 2))));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->artist, QStringLiteral(u"Zipp\u00e9d"));

    // Extended headers: 2.3 counts the bytes after its size, 2.4 its whole length.
    t = parse(tag(3, bigEndian(6, 4) + QByteArray(6, '\0') + text(3, "TIT2", "Ext 2.3"), 0x40, 16));
    // Here the size field says 6 and 10 bytes have to be skipped, the field's four and the six
    // after it.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, "Ext 2.3");
    // The same 6 now includes the four bytes of the size field, so only two more follow. Reading
    // one version by the other's rule would miss the title frame.
    t = parse(tag(4, syncsafe(6) + QByteArray("\x01\x00", 2) + text(4, "TIT2", "Ext 2.4"), 0x40));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, "Ext 2.4");

    // 2.4 with a footer: the frames end before it.
    QByteArray footed = tag(4, text(4, "TIT2", "Footed"), 0x10);
    // The footer is the header again with its identifier reversed: 3DI and then the seven bytes of
    // version, flags and size, ten in all.
    footed += "3DI" + footed.mid(3, 7);
    // The size in the header counts neither the header nor the footer, so the length has to add
    // ten bytes for each.
    EXPECT_EQ(ID3v2Tag::lengthOf(footed), footed.size());
    t = parse(footed);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, "Footed");

    // A tagger that wrote plain sizes into 2.4 frame headers.
    const QByteArray longText = QByteArray(1, '\0') + QByteArray(300, 'x');
    t = parse(tag(4, "TIT2" + bigEndian(quint32(longText.size()), 4) + QByteArray(2, '\0') +
                         longText + text(4, "TPE1", "Band")));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, QString(300, u'x'));
    // The artist is found only if the reader stepped over all 301 bytes.
    EXPECT_EQ(t->artist, "Band");
}

TEST(ID3v2Tag, BrokenTagsReadAsNone)
{
    // In many of the cases this sound frame comes before the damage. The whole tag must still be
    // refused, not read as far as it goes.
    const QByteArray good = text(3, "TIT2", "Good");
    QByteArray past = tag(3, good);
    // The header still states the full size, so the tag now claims one byte more than there is.
    past.chop(1);
    QByteArray version5 = tag(3, good);
    // Byte 3 of the header is the major version and byte 4 the revision.
    version5[3] = 5;
    QByteArray revisionFF = tag(3, good);
    revisionFF[4] = '\xFF';
    QByteArray sizeHighBit = tag(3, good);
    // Byte 9 is the last of the four size bytes. Each of them carries seven bits, so a set high
    // bit makes the size invalid.
    sizeHighBit[9] = char(sizeHighBit[9] | 0x80);
    const std::pair<const char *, QByteArray> cases[] = {
        {"tag size past the end", past},
        {"frame size past the tag", tag(3, good + "TPE1" + bigEndian(0x1000, 4) + "\0\0\0Bad")},
        {"zero-sized frame", tag(3, good + "TPE1" + bigEndian(0, 4) + "\0\0" + "XXXXXX")},
        {"frame header cut by the end", tag(3, good + "TPE1\0\0")},
        {"version 5", version5},
        {"version 1", QByteArray("ID3\x01\0\0\0\0\0\x0A", 10) + good},
        {"revision 0xFF", revisionFF},
        {"size with a high bit", sizeHighBit},
        {"extended header past the tag", tag(3, bigEndian(100, 4) + good, 0x40)},
        {"2.4 extended header too short", tag(4, syncsafe(2) + text(4, "TIT2", "x"), 0x40)},
        {"compressed 2.2 tag", tag(2, text(2, "TT2", "x"), 0x40)},
        {"no tag", QByteArray("TAG") + QByteArray(125, 'x')},
        {"too short", QByteArray("ID3\x03")},
    };
    for (const auto &[what, bytes] : cases)
        EXPECT_FALSE(parse(bytes)) << what;

    // A tag without frames, or with bytes that are no frame where padding belongs, is a tag.
    EXPECT_TRUE(parse(tag(3, {}, 0, 64)));
    const std::optional<ID3v2Tag> junk = parse(tag(3, good + "junk!padding"));
    ASSERT_TRUE(junk);
    // The stray bytes end the search for frames, and the title read before them is kept.
    EXPECT_EQ(junk->title, "Good");
}

TEST(ID3v2Tag, ReadsOnceThroughTheFillAndRefusesAFailedOne)
{
    const QByteArray bytes = tag(3, text(3, "TIT2", "Once") + text(3, "TPE1", "Band"), 0, 1000);
    // The length covers the header and the 1000 bytes of padding, so it equals the size of the
    // whole array.
    const qint64 length = ID3v2Tag::lengthOf(bytes);
    ASSERT_EQ(length, bytes.size());
    int calls = 0;
    // The callback must fill exactly n bytes at out and say whether it could. The count shows that
    // the tag is asked for in one piece, not header first and frames later.
    const std::optional<ID3v2Tag> t = ID3v2Tag::read(length, [&](char *out, qint64 n) {
        ++calls;
        EXPECT_EQ(n, length);
        std::copy_n(bytes.constData(), n, out);
        return true;
    });
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, "Once");
    EXPECT_EQ(calls, 1);
    // A fill that reports failure gives no tag, so whatever is in the buffer is not parsed.
    EXPECT_FALSE(ID3v2Tag::read(length, [](char *, qint64) { return false; }));
}

TEST(ID3v2Tag, FuzzInputsReadAsTheAnalyserReadsThem)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    int replayed = 0;
    // Each file is read in two ways, directly from its bytes and through the analyser, and the two
    // must agree.
    for (const char *sub : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral(VPLINQ_FUZZ_INPUTS "/") + QLatin1String(sub));
        for (const QFileInfo &input : dir.entryInfoList(QDir::Files)) {
            SCOPED_TRACE(input.filePath().toStdString());
            QFile f(input.filePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            const std::optional<ID3v2Tag> direct = ID3v2Tag::fromBytes(bytes);
            // The seeds say by their names which are broken.
            if (QLatin1String(sub) == QLatin1String("corpus")) {
                // This rule holds for the corpus alone. Files under regressions are only compared
                // between the two readers.
                EXPECT_EQ(bool(direct), !input.fileName().startsWith("broken"));
            }
            TMPEGAudio mpeg;
            mpeg.SetReadID3v2(ID3v2Use::Preferred);
            mpeg.SetFileName(input.filePath());
            // The analyser is stricter than the parser: it shows a tag only if it also finds the
            // file itself valid.
            EXPECT_EQ(bool(mpeg.ID3v2()), bool(direct) && mpeg.IsValid());
            if (mpeg.ID3v2() && direct) {
                EXPECT_EQ(mpeg.ID3v2()->title, direct->title);
            }
            ++replayed;
        }
    }
    // A missing or empty input folder yields no files, and without this line the test would then
    // pass having checked nothing.
    EXPECT_GT(replayed, 0);
}

} // namespace
