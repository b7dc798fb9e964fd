#include "base/WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder where we may not make the temporary file, holding the existing file we may write. Only
// a lack of permission counts: an immutable folder or a read-only file system is no place to
// write into either.
bool canOnlyWriteInPlace(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QByteArray path = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    struct stat st
    {
    };
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(path.constData(), W_OK) != 0)
        return false;
    return ::access(folder.constData(), W_OK) != 0 && errno == EACCES;
}

// Writes everything, carrying on after a short write, so a failure keeps the errno that says why
// (at a size limit the short write says nothing; the next one does). at < 0 writes at the
// descriptor's own offset. Returns 0 or the errno.
int writeAll(int fd, const char *p, std::size_t left, off_t at = -1)
{
    while (left > 0) {
        const ssize_t n = at < 0 ? ::write(fd, p, left) : ::pwrite(fd, p, left, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC; // a regular file takes no bytes only when it is full
        p += n;
        left -= std::size_t(n);
        if (at >= 0)
            at += n;
    }
    return 0;
}

} // namespace

WholeFileWriter::WholeFileWriter(const QString &fileName) : m_fileName(fileName) {}

WholeFileWriter::~WholeFileWriter()
{
    cancel();
}

bool WholeFileWriter::fail(Failure failure, const QString &error)
{
    if (m_failure == Failure::None) {
        m_failure = failure;
        m_error = error;
    }
    if (m_file)
        m_file->cancelWriting();
    m_held.clear();
    return false;
}

bool WholeFileWriter::open()
{
    m_file = std::make_unique<QSaveFile>(m_fileName);
    // Unbuffered: a failed write says so at once, with the reason.
    if (m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_open = true;
        return true;
    }
    const QString error = m_file->errorString();
    m_file.reset();
    if (!canOnlyWriteInPlace(m_fileName))
        return fail(Failure::Open, error);
    m_inPlace = true;
    m_open = true;
    return true;
}

bool WholeFileWriter::write(const QByteArray &bytes)
{
    if (!m_open || m_failure != Failure::None)
        return false;
    if (m_inPlace) {
        m_held += bytes;
        return true;
    }
    // On the descriptor itself: the device is unbuffered, so nothing of Qt's stands between.
    if (const int error = writeAll(m_file->handle(), bytes.constData(), std::size_t(bytes.size())))
        return fail(Failure::Write, errnoText(error));
    return true;
}

bool WholeFileWriter::commit()
{
    if (!m_open || m_failure != Failure::None)
        return false;
    m_open = false;
    if (m_inPlace)
        return commitInPlace();
    // Whatever a buffer still holds must reach the file, and any failure be seen, before the
    // temporary file replaces the old one.
    if (!m_file->flush() || m_file->error() != QFileDevice::NoError)
        return fail(Failure::Write, m_file->errorString());
    if (!m_file->commit()) {
        const QString error = m_file->errorString();
        m_file.reset();
        return fail(Failure::Commit, error);
    }
    m_file.reset();
    return true;
}

bool WholeFileWriter::commitInPlace()
{
    const QByteArray path = QFile::encodeName(m_fileName);
    // Without blocking, should a FIFO have taken the file's place meanwhile.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(Failure::Commit, errnoText(errno));
    const auto closeWith = [&](Failure failure, int error) {
        ::close(fd);
        return fail(failure, errnoText(error));
    };
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return closeWith(Failure::Commit, errno);
    if (!S_ISREG(st.st_mode))
        return closeWith(Failure::Commit, EINVAL);
    const off_t oldSize = st.st_size;
    const off_t newSize = off_t(m_held.size());
    if (newSize > oldSize) {
        // The room first: a full disk fails here, with not one byte of the old file changed.
        if (const int error = ::posix_fallocate(fd, 0, newSize); error != 0) {
            // A partial reservation may have grown the file; only the size, never the text.
            if (::fstat(fd, &st) == 0 && st.st_size != oldSize)
                (void)::ftruncate(fd, oldSize);
            return closeWith(Failure::Write, error);
        }
    }
    if (const int error = writeAll(fd, m_held.constData(), std::size_t(newSize), 0))
        return closeWith(Failure::Write, error);
    if (newSize < oldSize && ::ftruncate(fd, newSize) != 0)
        return closeWith(Failure::Write, errno);
    if (::fdatasync(fd) != 0)
        return closeWith(Failure::Write, errno);
    m_held.clear();
    if (::close(fd) != 0)
        return fail(Failure::Commit, errnoText(errno));
    return true;
}

void WholeFileWriter::cancel()
{
    m_open = false;
    m_held.clear();
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
}
