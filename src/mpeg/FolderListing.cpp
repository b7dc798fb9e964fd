#include "mpeg/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxFolders = 64;
// Larger folders are not listed: reading them could cost more than the stats it saves.
constexpr std::size_t kMaxEntries = 1 << 16;
constexpr long long kFreshMs = 2000;

long long nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000 + 1;
}

// The record getdents64 fills in; the name follows the fixed part.
struct LinuxDirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
};
constexpr std::size_t kNameOffset = offsetof(LinuxDirent64, d_type) + 1;

} // namespace

FolderListing::FolderListing() = default;

FolderListing::~FolderListing()
{
    for (const auto &f : m_folders)
        if (f->fd >= 0)
            ::close(f->fd);
}

FolderListing::Folder *FolderListing::find(std::string_view folder)
{
    if (m_last && m_last->path == folder)
        return m_last;
    for (const auto &f : m_folders)
        if (f->path == folder)
            return f.get();
    return nullptr;
}

FolderListing::Folder &FolderListing::take(std::string_view folder)
{
    if (m_folders.size() < kMaxFolders) {
        m_folders.push_back(std::make_unique<Folder>());
    } else {
        auto oldest = m_folders.begin();
        for (auto it = m_folders.begin(); it != m_folders.end(); ++it)
            if ((*it)->lastUse < (*oldest)->lastUse)
                oldest = it;
        if ((*oldest)->fd >= 0)
            ::close((*oldest)->fd);
        *oldest = std::make_unique<Folder>();
        std::rotate(oldest, oldest + 1, m_folders.end());
    }
    Folder &f = *m_folders.back();
    f.path.assign(folder);
    return f;
}

bool FolderListing::list(Folder &folder)
{
    // Opened afresh for every listing, so a folder replaced meanwhile is not read through the
    // descriptor of the old one for longer than a listing lives.
    folder.regular.clear();
    if (folder.fd >= 0)
        ::close(folder.fd);
    const std::string path = folder.path.empty() ? std::string("/") : folder.path;
    do {
        folder.fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (folder.fd < 0 && errno == EINTR);
    if (folder.fd < 0)
        return false;
    alignas(8) char buffer[32768];
    std::size_t entries = 0;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, folder.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            folder.regular.clear();
            return false;
        }
        if (n == 0)
            return true;
        for (long at = 0; at < n;) {
            const auto *e = reinterpret_cast<const LinuxDirent64 *>(buffer + at);
            if (e->d_type == DT_REG)
                folder.regular.emplace(buffer + at + kNameOffset);
            at += e->d_reclen;
            if (++entries > kMaxEntries) {
                folder.regular.clear();
                return false;
            }
        }
    }
}

int FolderListing::openRegular(const QByteArray &path)
{
    const std::string_view whole(path.constData(), std::size_t(path.size()));
    const std::size_t slash = whole.rfind('/');
    if (slash == std::string_view::npos || slash + 1 >= whole.size())
        return -1;
    const std::string_view folderPath = whole.substr(0, slash);
    const std::string_view name = whole.substr(slash + 1);

    Folder *folder = find(folderPath);
    if (!folder) {
        // A folder seen once is only noted: listing it pays from the second file on.
        m_last = &take(folderPath);
        m_last->lastUse = ++m_uses;
        return -1;
    }
    m_last = folder;
    folder->lastUse = ++m_uses;
    const long long now = nowMs();
    if (folder->failedAt != 0 && now - folder->failedAt <= kFreshMs)
        return -1; // not listable (gone, unreadable, too large): not tried again for a while
    if (folder->listedAt == 0 || now - folder->listedAt > kFreshMs) {
        if (!list(*folder)) {
            folder->listedAt = 0;
            folder->failedAt = now;
            return -1;
        }
        folder->listedAt = now;
        folder->failedAt = 0;
    }
    if (folder->regular.find(name) == folder->regular.end())
        return -1;
    int fd;
    do {
        fd = ::openat(folder->fd, path.constData() + slash + 1,
                      O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
