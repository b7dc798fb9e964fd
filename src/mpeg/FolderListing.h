#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <unordered_set>
#include <vector>

// The regular files of recently used folders, each listing read once for a run of files from
// one folder: a file the listing shows as regular is opened below the folder's descriptor,
// without a stat of its own and with a one-name lookup. A listing is kept for a few seconds; a
// name it does not show as a regular file (new, a link, another type) gets no descriptor here,
// and the caller takes the path it takes for any file. Not thread-safe: one per analyser.
class FolderListing
{
public:
    FolderListing();
    ~FolderListing();
    FolderListing(const FolderListing &) = delete;
    FolderListing &operator=(const FolderListing &) = delete;

    // path is a full path. Opens the file read-only (never following a link in its last part)
    // when its folder's listing shows it as a regular file and it is one still; else -1.
    int openRegular(const QByteArray &path);

private:
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const
        {
            return std::hash<std::string_view>{}(name);
        }
    };
    struct Folder
    {
        std::string path;
        int fd = -1;
        long long listedAt = 0; // ms, coarse monotonic clock; 0 = not listed
        long long failedAt = 0;
        unsigned lastUse = 0;
        std::unordered_set<std::string, NameHash, std::equal_to<>> regular;
    };
    Folder *find(std::string_view folder);
    Folder &take(std::string_view folder);
    static bool list(Folder &folder);

    std::vector<std::unique_ptr<Folder>> m_folders;
    unsigned m_uses = 0;
    Folder *m_last = nullptr; // runs of files from one folder are the common case
};
