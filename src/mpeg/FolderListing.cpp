#include "mpeg/FolderListing.h"

#include "mpeg/DirectCalls.h"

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

constexpr std::size_t kMaxFolders = 64; // descriptors held
constexpr std::size_t kMaxSeen = 4096;
// Larger folders are not listed: reading them could cost more than the stats it saves.
constexpr std::size_t kMaxEntries = 1 << 16;
constexpr long long kFreshMs = 2000;
// A listing not used for this many opens gives up its place to a new folder.
constexpr unsigned long long kIdleUses = 4 * kMaxFolders;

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

void FolderListing::Names::clear()
{
    m_bytes.clear();
    m_starts.clear();
    m_slots.clear();
}

void FolderListing::Names::add(std::string_view name)
{
    m_starts.push_back(std::uint32_t(m_bytes.size()));
    m_bytes.append(name);
}

// Eight bytes at a time (the last word may overlap the one before), each mixed by a
// multiplication: names are short, and a run of them differs in a few bytes only, which the
// multiplications spread over the upper bits taken.
std::uint32_t FolderListing::Names::hash(std::string_view name)
{
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    const std::size_t n = name.size();
    std::uint64_t h = n * k;
    const auto mix = [&h](std::uint64_t w) {
        h = (h ^ w) * k;
        h ^= h >> 29;
    };
    if (n < 8) {
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < n; ++i)
            w |= std::uint64_t(std::uint8_t(name[i])) << (8 * i);
        mix(w);
    } else {
        std::uint64_t w;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::memcpy(&w, name.data() + i, 8);
            mix(w);
        }
        if (i < n) {
            std::memcpy(&w, name.data() + n - 8, 8);
            mix(w);
        }
    }
    return std::uint32_t((h * k) >> 32);
}

void FolderListing::Names::seal()
{
    std::size_t size = 16;
    while (size < 2 * m_starts.size())
        size *= 2;
    m_slots.assign(size, Slot{});
    const std::size_t mask = size - 1;
    for (std::size_t k = 0; k < m_starts.size(); ++k) {
        const std::uint32_t start = m_starts[k];
        const std::uint32_t end =
            k + 1 < m_starts.size() ? m_starts[k + 1] : std::uint32_t(m_bytes.size());
        const std::string_view name(m_bytes.data() + start, end - start);
        std::size_t at = hash(name) & mask;
        while (m_slots[at].start != 0)
            at = (at + 1) & mask;
        m_slots[at] = {start + 1, end - start};
    }
}

bool FolderListing::Names::contains(std::string_view name) const
{
    if (m_slots.empty())
        return false;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash(name) & mask; m_slots[at].start != 0; at = (at + 1) & mask) {
        const Slot &s = m_slots[at];
        if (s.size == name.size() &&
            std::memcmp(m_bytes.data() + (s.start - 1), name.data(), name.size()) == 0)
            return true;
    }
    return false;
}

FolderListing::FolderListing() = default;

FolderListing::~FolderListing()
{
    for (const auto &[path, f] : m_listed)
        if (f->fd >= 0)
            ::close(f->fd);
}

bool FolderListing::list(const std::string &path, Folder &folder)
{
    // Opened afresh for every listing, so a folder replaced meanwhile is not read through the
    // descriptor of the old one for longer than a listing lives.
    folder.regular.clear();
    folder.listedAt = 0;
    if (folder.fd >= 0)
        ::close(folder.fd);
    do {
        folder.fd = ::open(path.empty() ? "/" : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (folder.fd < 0 && errno == EINTR);
    if (folder.fd < 0)
        return false;
    alignas(8) char buffer[32768];
    std::size_t entries = 0;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, folder.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0) {
                folder.regular.clear();
                return false;
            }
            folder.regular.seal();
            return true;
        }
        for (long at = 0; at < n;) {
            const auto *e = reinterpret_cast<const LinuxDirent64 *>(buffer + at);
            if (e->d_type == DT_REG)
                folder.regular.add(buffer + at + kNameOffset);
            at += e->d_reclen;
            if (++entries > kMaxEntries) {
                folder.regular.clear();
                return false;
            }
        }
    }
}

FolderListing::Folder *FolderListing::place(std::string_view folder)
{
    if (m_listed.size() < kMaxFolders)
        return m_listed.emplace(std::string(folder), std::make_unique<Folder>())
            .first->second.get();
    if (m_uses < m_noPlaceBefore)
        return nullptr;
    auto oldest = m_listed.begin();
    for (auto it = m_listed.begin(); it != m_listed.end(); ++it)
        if (it->second->lastUse < oldest->second->lastUse)
            oldest = it;
    if (m_uses - oldest->second->lastUse < kIdleUses) {
        // Every listing is in use: look again only after a while.
        m_noPlaceBefore = m_uses + kMaxFolders;
        return nullptr;
    }
    std::unique_ptr<Folder> reused = std::move(oldest->second);
    if (m_last == reused.get())
        m_last = nullptr;
    m_listed.erase(oldest);
    reused->listedAt = 0;
    return m_listed.emplace(std::string(folder), std::move(reused)).first->second.get();
}

int FolderListing::openRegular(const QByteArray &path)
{
    const std::string_view whole(path.constData(), std::size_t(path.size()));
    const std::size_t slash = whole.rfind('/');
    if (slash == std::string_view::npos || slash + 1 >= whole.size())
        return -1;
    const std::string_view folderPath = whole.substr(0, slash);
    const std::string_view name = whole.substr(slash + 1);
    const long long now = nowMs();
    ++m_uses;

    Folder *folder = nullptr;
    if (m_last && m_lastPath == folderPath) {
        folder = m_last;
    } else if (const auto found = m_listed.find(folderPath); found != m_listed.end()) {
        folder = found->second.get();
    } else {
        // A folder met once is only noted: a listing pays from the second file on.
        const auto seen = m_seen.find(folderPath);
        if (seen == m_seen.end()) {
            if (m_seen.size() >= kMaxSeen)
                m_seen.clear();
            m_seen.emplace(std::string(folderPath), 1);
            return -1;
        }
        folder = place(folderPath);
        if (!folder)
            return -1;
        m_seen.erase(seen);
    }
    if (m_last != folder || m_lastPath != folderPath) {
        m_last = folder;
        m_lastPath.assign(folderPath);
    }
    folder->lastUse = m_uses;
    if (folder->listedAt == 0 || now - folder->listedAt > kFreshMs) {
        if (!list(std::string(folderPath), *folder)) {
            // Not listable (gone, unreadable, too large): its place is free again after a while.
            folder->listedAt = now;
            folder->regular.clear();
            return -1;
        }
        folder->listedAt = now;
    }
    if (!folder->regular.contains(name))
        return -1;
    int fd;
    do {
        fd = DirectCalls::openat(folder->fd, path.constData() + slash + 1,
                                 O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
