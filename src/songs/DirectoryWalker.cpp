#include "songs/DirectoryWalker.h"

#include "base/EventPump.h"
#include "base/Prompts.h"
#include "songs/FileMask.h"
#include "songs/SongLists.h"
#include "songs/TagPrefetcher.h"

#include <QCollator>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Name order as a file manager shows it: by the user's locale, digits as numbers, letter case
// second; equal keys fall back to the plain text so the order never depends on the listing.
void sortNames(QStringList &names)
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(names.at(i)), i);
    std::stable_sort(keys.begin(), keys.end(), [&names](const auto &a, const auto &b) {
        const int c = a.first.compare(b.first);
        if (c != 0)
            return c < 0;
        return names.at(a.second) < names.at(b.second);
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto &k : keys)
        sorted.append(names.at(k.second));
    names = std::move(sorted);
}

using DirId = std::pair<dev_t, ino_t>;

bool dirId(const QString &path, DirId &id)
{
    struct stat st
    {
    };
    const QByteArray native = QFile::encodeName(path.isEmpty() ? QStringLiteral(".") : path);
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// One folder's entries, read and sorted off the GUI thread.
struct Listing
{
    QStringList files;       // regular files (also behind links) that match the mask, sorted
    QStringList subfolders;  // folders (also behind links) not beginning with ".", sorted
    int undecodable = 0;     // names that are not valid UTF-8: Qt cannot hold them
    QByteArray exampleBytes; // one of them
};

Listing listFolder(const QString &dirPath, const FileMask &mask, bool withSubfolders,
                   const std::atomic<bool> &stop)
{
    Listing out;
    const QByteArray native = QFile::encodeName(dirPath.isEmpty() ? QStringLiteral(".") : dirPath);
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return out;
    const int dfd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        if (stop)
            break;
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        // The listing's type spares a stat for plain files and folders; links and file
        // systems that give no type are stat'ed, which follows links.
        bool isFile = e->d_type == DT_REG;
        bool isDir = e->d_type == DT_DIR;
        if (isDir && !withSubfolders)
            continue;
        const QString decoded = QFile::decodeName(name);
        if (!isFile && !isDir) {
            // A name that could be neither a wanted file nor a wanted folder needs no stat.
            if (!(withSubfolders && !name.startsWith('.')) && !mask.matches(decoded))
                continue;
            struct stat st
            {
            };
            if (::fstatat(dfd, e->d_name, &st, 0) != 0)
                continue; // a dead link, or gone meanwhile
            isFile = S_ISREG(st.st_mode);
            isDir = S_ISDIR(st.st_mode);
            if (!isFile && !(isDir && withSubfolders))
                continue;
        }
        // ASCII always comes back unchanged; only other bytes may be invalid UTF-8.
        const bool ascii = std::all_of(name.cbegin(), name.cend(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii && QFile::encodeName(decoded) != name) {
            if (isDir ? !name.startsWith('.') : mask.matches(decoded)) {
                // The first in byte order, so the example does not depend on the listing.
                if (out.undecodable++ == 0 || name < out.exampleBytes)
                    out.exampleBytes = name;
            }
            continue;
        }
        if (isFile && mask.matches(decoded))
            out.files << decoded;
        else if (isDir && !decoded.startsWith(QLatin1Char('.')))
            out.subfolders << decoded;
    }
    ::closedir(dir);
    sortNames(out.files);
    sortNames(out.subfolders);
    return out;
}

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

bool DirectoryWalker::maskMatches(const QString &mask, const QString &name)
{
    return FileMask(mask).matches(name);
}

int DirectoryWalker::AddDirectory(const QString &folder, const QString &mask, bool readTags,
                                  bool recursive)
{
    struct Frame
    {
        QString folder; // ends in "/" unless it is the empty current folder
        QStringList subfolders;
        qsizetype next = 0;
    };
    std::set<DirId> entered;
    std::vector<Frame> stack;
    int made = 0;
    const auto ending = [this] { return m_pump && m_pump->isEnding(); };

    int undecodable = 0;
    QString example;
    const FileMask fileMask(mask);

    // Lists a folder on a thread of its own while pending events run here: a folder of
    // 100,000 files takes longer to list and sort than the window may go unanswered.
    const auto list = [&](const QString &dirPath) -> Listing {
        if (!m_pump)
            return listFolder(dirPath, fileMask, recursive, std::atomic<bool>{false});
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        Listing listing;
        std::thread worker([&] {
            Listing result = listFolder(dirPath, fileMask, recursive, stop);
            const std::lock_guard lock(mutex);
            listing = std::move(result);
            done = true;
            finished.notify_one();
        });
        // Woken as soon as the listing is done, so a small folder costs no sleep.
        for (;;) {
            m_pump->pump();
            if (ending())
                stop = true;
            std::unique_lock lock(mutex);
            if (finished.wait_for(lock, std::chrono::milliseconds(1), [&] { return done; }))
                break;
        }
        worker.join();
        return listing;
    };

    // Adds one folder's files and returns its subfolders to walk (none unless recursive).
    const auto addFolder = [&](const QString &dirPath) -> QStringList {
        DirId id;
        if (dirId(dirPath, id) && !entered.insert(id).second)
            return {};
        Listing listing = list(dirPath);
        if (ending())
            return {};
        undecodable += listing.undecodable;
        if (example.isEmpty() && listing.undecodable > 0)
            example = QString::fromUtf8(dirPath.toUtf8() + listing.exampleBytes);
        const QStringList &files = listing.files;
        TagPrefetcher prefetch(
            m_lists, readTags ? files.size() : 0, [](const QString &fileName) { return fileName; },
            m_pump);
        qsizetype pushed = 0;
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (ending())
                return {};
            while (pushed < files.size() && prefetch.wantsMore())
                prefetch.push(dirPath + files.at(pushed++));
            prefetch.setCurrent(i);
            if (m_lists.addSongEntry(SongLists::Target::Available, dirPath + files.at(i), {},
                                     readTags) != NoSong)
                ++made;
            if (m_pump)
                m_pump->pump();
        }
        return std::move(listing.subfolders);
    };

    const QString top = withSlash(folder);
    stack.push_back({top, addFolder(top), 0});
    while (!stack.empty() && !ending()) {
        Frame &frame = stack.back();
        if (frame.next >= frame.subfolders.size()) {
            stack.pop_back();
            continue;
        }
        const QString sub = frame.folder + frame.subfolders.at(frame.next++) + QLatin1Char('/');
        QStringList subs = addFolder(sub);
        if (m_pump)
            m_pump->pump();
        stack.push_back({sub, std::move(subs), 0});
    }
    if (undecodable > 0 && m_prompts && !ending())
        m_prompts->warning(QStringLiteral("Add directory..."),
                           QStringLiteral("%1 file or folder names are not valid UTF-8 and were "
                                          "left out, for example:\n%2")
                               .arg(undecodable)
                               .arg(example));
    return made;
}
