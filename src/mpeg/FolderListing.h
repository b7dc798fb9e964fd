#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The regular files of recently used folders, each listing read once for a run of files from
// one folder: a file the listing shows as regular is opened below the folder's descriptor,
// without a stat of its own and with a one-name lookup. A listing is kept for a few seconds; a
// name it does not show as a regular file (new, a link, another type) gets no descriptor here,
// and the caller takes the path it takes for any file. A folder is listed from its second file
// on, into a free place or the place of a listing not used for a while; listings in steady use
// keep their places, so files spread over more folders than there are places cost no more than
// without listings. Not thread-safe: one per analyser.
class FolderListing
{
public:
    FolderListing();
    ~FolderListing();
    FolderListing(const FolderListing &) = delete;
    FolderListing &operator=(const FolderListing &) = delete;

    // path is a full path. Opens the file read-only (never following a link in its last part)
    // when its folder's listing shows it as a regular file; else -1.
    int openRegular(const QByteArray &path);

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    // A set of names in one block and an open-addressing table over it: a listing is made for
    // a run of lookups and then thrown away, so a node and a copy per name would cost more than
    // the lookups.
    class Names
    {
    public:
        void clear();
        void add(std::string_view name);
        // Builds the table over the names added since clear().
        void seal();
        bool contains(std::string_view name) const;

    private:
        static std::uint32_t hash(std::string_view name);
        struct Slot
        {
            std::uint32_t start = 0; // + 1; 0 = free
            std::uint32_t size = 0;
        };
        std::string m_bytes;                 // the names one after the other
        std::vector<std::uint32_t> m_starts; // where each name starts in m_bytes, and the end
        std::vector<Slot> m_slots;
    };
    struct Folder
    {
        int fd = -1;
        long long listedAt = 0; // ms, coarse monotonic clock; 0 = not listed
        unsigned long long lastUse = 0;
        Names regular;
    };
    Folder *place(std::string_view folder);
    static bool list(const std::string &path, Folder &folder);

    std::unordered_map<std::string, std::unique_ptr<Folder>, Hash, std::equal_to<>> m_listed;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_seen; // folders met once
    unsigned long long m_uses = 0;
    unsigned long long m_noPlaceBefore = 0; // no listing gives up its place before this use
    std::string m_lastPath;
    Folder *m_last = nullptr; // runs of files from one folder are the common case
};
