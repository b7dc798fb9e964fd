// A tag reader's thread with a descriptor table of its own: it keeps the standard three, none of
// the other descriptors of the process, and what it opens is not open for the other threads.
#include "base/OwnDescriptorTable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTemporaryFile>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(OwnDescriptorTable, KeepsTheStandardThreeAndSharesNothingElse)
{
    QTemporaryFile before;
    ASSERT_TRUE(before.open());
    const int shared = before.handle();
    ASSERT_GE(shared, 3);
    // A file this thread never opens.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile f(dir.filePath("only-there"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray laterPath = QFile::encodeName(dir.filePath("only-there"));

    bool taken = false, standard = false, sharedInThread = true;
    int own = -1;
    ino_t ownInode = 0;
    std::thread reader([&] {
        taken = OwnDescriptorTable::take();
        standard = isOpen(0) && isOpen(1) && isOpen(2);
        sharedInThread = isOpen(shared);
        own = ::open(laterPath.constData(), O_RDONLY | O_CLOEXEC);
        struct stat st{};
        if (own >= 0 && ::fstat(own, &st) == 0)
            ownInode = st.st_ino;
        // Left open: the thread's table goes with the thread.
    });
    reader.join();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(standard);
    EXPECT_FALSE(sharedInThread);
    ASSERT_GE(own, 0);
    ASSERT_NE(ownInode, ino_t(0));
    EXPECT_TRUE(isOpen(shared)); // the process's own are untouched
    // The number the thread got names nothing of this thread, or another file.
    struct stat st{};
    EXPECT_TRUE(::fstat(own, &st) != 0 || st.st_ino != ownInode);
}

} // namespace
