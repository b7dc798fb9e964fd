// vplinq-mpeginfo as a user runs it.
#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the built vplinq-mpeginfo binary as a child process on the recorded MPEG fixtures and
// checks its output and exit status. The first three tests go through runTool, which keeps stdout
// and stderr apart, and look for chosen fields in the text or JSON form. The last one merges both
// streams and compares a long run with an expectation pieced together from runs on single names.
// Beyond the fixtures, the tests share only constants, so they can run in any order.
const QString kTool = QStringLiteral(VPLINQ_BIN_DIR "/vplinq-mpeginfo");
const QString kCbr = QStringLiteral(VPLINQ_FIXTURES "/mpeg/cbr128-stereo-44k.mp3");
const QString kTagged = QStringLiteral(VPLINQ_FIXTURES "/mpeg/id3v1-only.mp3");
const QString kMissing = QStringLiteral(VPLINQ_FIXTURES "/mpeg/no-such-file.mp3");

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to 30 seconds for the tool to end. A timeout or a failed start is recorded as a test
// failure, but the caller still gets a result and goes on to its own checks.
ToolRun runTool(const QStringList &args)
{
    QProcess p;
    p.start(kTool, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The text test checks these names in this order, while the JSON test uses only their number. A
// field added to the tool's output must be added here at the same place.
const QStringList kKeys = {
    "Header",       "Title",       "Artist",        "Album",       "Year",          "Comment",
    "Genre",        "Track",       "Duration",      "FileLength",  "Version",       "Layer",
    "SampleRate",   "BitRate",     "Mode",          "Copyright",   "Original",      "ErrorProt",
    "Padding",      "FrameLength", "FileName",      "FileDate",    "VolumeLabel",   "UnknownArtist",
    "UnknownTitle", "OnReadError", "FirstFramePos", "VersionText", "LayerText",     "ModeText",
    "GenreText",    "HasTag",      "IsValid",       "Result",      "AttemptResult",
};

TEST(MpegInfoToolTest, PrintsFieldsInOrderWithABlankLineBetweenFiles)
{
    const ToolRun r = runTool({kTagged, kMissing});
    EXPECT_EQ(r.exitCode, 1); // the missing file is not valid
    // The split takes the line end off the first block but leaves the last block's own. So a
    // "\n...\n" search can match the final field, AttemptResult, only in blocks[1].
    const QStringList blocks = r.out.split("\n\n");
    ASSERT_EQ(blocks.size(), 2);
    for (const QString &block : blocks) {
        const QStringList lines = block.trimmed().split('\n');
        // Stops the test here on a mismatch, because the loop below indexes lines by the position
        // in kKeys.
        ASSERT_EQ(lines.size(), kKeys.size());
        for (qsizetype i = 0; i < kKeys.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(kKeys[i] + ": ")) << lines[i].toStdString();
    }
    EXPECT_TRUE(blocks[0].contains("\nTitle: Only Version One\n"));
    // One blank belongs to the separator, so the value is "  Band": leading blanks in the tag must
    // survive.
    EXPECT_TRUE(blocks[0].contains("\nArtist:   Band\n"));
    EXPECT_TRUE(blocks[0].contains("\nYear: 2024\n"));
    EXPECT_TRUE(blocks[0].contains("\nGenreText: Jazz\n"));
    EXPECT_TRUE(blocks[0].contains("\nIsValid: true\n"));
    EXPECT_TRUE(blocks[1].contains("\nTitle: [not found: no-such-file.mp3]\n"));
    EXPECT_TRUE(blocks[1].contains("\nIsValid: false\n"));
    EXPECT_TRUE(blocks[1].contains("\nResult: -3\n")); // answered Ignore, nothing asked
    EXPECT_TRUE(blocks[1].contains("\nAttemptResult: -1\n"));

    // Exit status 0 means every file was valid, 1 that some name was not, and 2 that no file was
    // named.
    EXPECT_EQ(runTool({kCbr}).exitCode, 0);
    EXPECT_EQ(runTool({}).exitCode, 2);
}

TEST(MpegInfoToolTest, JsonHasOneObjectPerFile)
{
    const ToolRun r = runTool({"--json", kCbr, kTagged});
    EXPECT_EQ(r.exitCode, 0);
    const QStringList lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    QJsonParseError error;
    const QJsonObject cbr = QJsonDocument::fromJson(lines[0].toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[0].toStdString();
    // QJsonObject does not keep the order in which keys were written, so only their number is
    // compared.
    EXPECT_EQ(cbr.keys().size(), kKeys.size());
    EXPECT_EQ(cbr["Version"].toInt(), 1);
    EXPECT_EQ(cbr["LayerText"].toString(), "III");
    EXPECT_EQ(cbr["SampleRate"].toInt(), 44100);
    EXPECT_EQ(cbr["BitRate"].toInt(), 128);
    EXPECT_EQ(cbr["IsValid"].toBool(), true);
    EXPECT_EQ(cbr["HasTag"].toBool(), false);
    // No parse error is asked for here: a line that fails to parse gives an empty object, and the
    // two checks below then fail.
    const QJsonObject tagged = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    EXPECT_EQ(tagged["Comment"].toString(), "short comment");
    EXPECT_EQ(tagged["Track"].toInt(), 7);
}

TEST(MpegInfoToolTest, HelpIsAnOptionOnlyInFrontAndAFolderIsNamedSo)
{
    ToolRun r = runTool({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("usage: vplinq-mpeginfo [--json] [--id3v2] [--] FILE...\n"));
    EXPECT_TRUE(r.err.isEmpty());
    // After "--" it is a file name like any other.
    r = runTool({"--", "--help"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains("\nTitle: [not found: --help]\n"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("Jazz");
    ASSERT_TRUE(QDir().mkdir(folder));
    // The folder comes once before the song and once after it, so neither place may disturb the
    // song's output or the exit status.
    for (const QStringList &args :
         {QStringList{folder, kCbr}, QStringList{"--json", kCbr, folder}}) {
        r = runTool(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.err, "vplinq-mpeginfo: " + folder + ": is a folder\n");
        // Only the song has fields, and the text form has no blank line before it.
        EXPECT_FALSE(r.out.contains("Jazz")) << r.out.toStdString();
        EXPECT_FALSE(r.out.startsWith('\n'));
        EXPECT_EQ(r.out.count(args.first() == "--json" ? "\"IsValid\": true" : "\nIsValid: true\n"),
                  1);
    }
}

// A long run is read in parts on two threads. What it prints, stdout and stderr in their
// order, and its exit status must be those of its names read one by one: the blank lines
// between files, the folders said where they come, also where parts meet, and every part's
// invalid names.
TEST(MpegInfoToolTest, ALongRunPrintsWhatItsNamesPrintOneByOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("Jazz");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fixtures = QStringLiteral(VPLINQ_FIXTURES "/mpeg/");
    const QStringList songs = {kCbr, kTagged, fixtures + "both-tags.mp3",
                               fixtures + "id3v2-only-utf16.mp3", fixtures + "vbr-xing-44k.mp3"};
    // Cycles through the five songs, so neighbours differ and a swapped or dropped file changes
    // the output: name 256 is songs[1], name 257 songs[2].
    const auto song = [&](int i) { return songs[i % songs.size()]; };
    const auto runMerged = [](const QStringList &args) {
        QProcess p;
        // Both streams share one channel, so the folder messages keep their place among the files'
        // fields. Read separately, that order would be lost.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(kTool, args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return std::pair{p.exitCode(), p.readAll()};
    };

    struct Case
    {
        const char *what;
        int count;
        // Gives the argument at a position from 0 to count - 1. It is asked again for the JSON
        // run, so it must answer the same each time.
        std::function<QString(int)> name;
    };
    const Case cases[] = {
        {"folders and a missing file where parts meet", 1300,
         [&](int i) {
             // With parts of 256 names, 255 ends the first part and 256 starts the second; 511/512
             // and 767/768 are the next such pairs. 0 and 1299 are the ends of the whole run.
             for (int at : {0, 255, 256, 257, 511, 512, 767, 768, 1299})
                 if (i == at)
                     return folder;
             // 600 is 2 * 256 + 88, so the missing file lies well inside the third part, away from
             // the folders.
             return i == 600 ? kMissing : song(i);
         }},
        // Long enough for the worker to have started when the first file comes, in an odd
        // part.
        {"only folders before the sixth part", 1800,
         [&](int i) { return i < 5 * 256 + 3 ? folder : song(i); }},
        {"all valid", 600, song},
        {"one missing file, in the second part", 600,
         [&](int i) { return i == 300 ? kMissing : song(i); }},
    };
    // Output of each name run alone, indexed by json (0 text, 1 JSON) and kept across the cases.
    // Six names at most occur besides the folder, so a dozen short runs serve thousands of
    // arguments.
    QHash<QString, QByteArray> alone[2];
    for (const Case &c : cases) {
        for (const bool json : {false, true}) {
            QStringList args;
            if (json)
                args << "--json";
            QByteArray expected;
            // Set once a file's fields are in the expected text. Folders leave it unset, so in the
            // first case, where name 0 is a folder, name 1 still gets no blank line before it.
            bool printed = false;
            bool valid = true;
            for (int i = 0; i < c.count; ++i) {
                const QString name = c.name(i);
                args << name;
                // A folder adds its message in both forms but no fields and no blank line, and it
                // alone is enough for exit status 1.
                if (name == folder) {
                    expected += "vplinq-mpeginfo: " + folder.toUtf8() + ": is a folder\n";
                    valid = false;
                    continue;
                }
                valid = valid && name != kMissing;
                // The lookup inserts an empty entry for a new name, and empty means not run yet.
                // The reference is used only before the next lookup, since a later insert may move
                // the entries.
                QByteArray &out = alone[json][name];
                if (out.isEmpty())
                    out = runMerged(json ? QStringList{"--json", name} : QStringList{name}).second;
                // A run on one name has no separator in its output, so the text form needs it
                // added here. JSON objects follow each other line by line without one.
                if (!json && printed)
                    expected += '\n';
                expected += out;
                printed = true;
            }
            const auto [exitCode, output] = runMerged(args);
            EXPECT_EQ(exitCode, valid ? 0 : 1) << c.what << (json ? " (json)" : "");
            // Compared as a plain condition, so a failure names the case instead of printing two
            // very long outputs.
            EXPECT_TRUE(output == expected) << c.what << (json ? " (json)" : "");
        }
    }
}

} // namespace
