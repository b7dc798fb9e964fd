// Replays the fuzz target's seed corpus and every input it ever crashed on.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The fuzz target's entry point has no header, so it is declared here and called directly, without
// the fuzzing engine.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

TEST(LinkTreeFuzzRegression, CorpusAndCrashersReadWithoutFault)
{
    int replayed = 0;
    for (const char *folder : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral(LINKARBOR_FUZZ_DIR "/") + folder);
        for (const QString &name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = file.readAll();
            // Names the input in the report when the check below fails.
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                             std::size_t(bytes.size())),
                      0);
            ++replayed;
        }
    }
    // A missing folder lists no files, and both loops would then pass without having replayed
    // anything.
    EXPECT_GT(replayed, 0) << "the seed corpus is missing";
}

} // namespace
