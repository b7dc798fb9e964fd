/*
 * Feeds the files of two folders, one after the other, to the libFuzzer entry point as ordinary
 * test input, so that inputs kept from fuzzing run without a fuzzer.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// Replays the seed corpus and every crasher the fuzzer found through the fuzz target's own code.
TEST(IniFuzzRegressions, EveryCommittedInputRuns)
{
    int count = 0;
    for (const char *folder : {VPLINQ_INI_CORPUS, VPLINQ_INI_REGRESSIONS}) {
        QDirIterator it(QString::fromUtf8(folder), QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            const QByteArray bytes = f.readAll();
            SCOPED_TRACE(f.fileName().toStdString());
            EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                             size_t(bytes.size())),
                      0);
            ++count;
        }
    }
    // Without this check an empty folder would let the test pass with nothing replayed.
    EXPECT_GT(count, 0);
}

} // namespace
