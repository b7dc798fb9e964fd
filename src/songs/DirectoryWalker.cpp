#include "songs/DirectoryWalker.h"

#include "base/EventPump.h"
#include "songs/SongLists.h"
#include "songs/TagPrefetcher.h"

#include <QCollator>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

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

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

bool DirectoryWalker::maskMatches(const QString &mask, const QString &name)
{
    if (mask == QLatin1String("*.*"))
        return true;
    const QList<uint> m = mask.toCaseFolded().toUcs4();
    const QList<uint> s = name.toCaseFolded().toUcs4();
    // Greedy match with one backtrack point per star: linear in practice, never exponential.
    qsizetype mi = 0, si = 0, star = -1, resume = 0;
    while (si < s.size()) {
        if (mi < m.size() && (m[mi] == '?' || m[mi] == s[si])) {
            ++mi;
            ++si;
        } else if (mi < m.size() && m[mi] == '*') {
            star = mi++;
            resume = si;
        } else if (star >= 0) {
            mi = star + 1;
            si = ++resume;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == '*')
        ++mi;
    return mi == m.size();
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

    // Adds one folder's files and returns its subfolders to walk (none unless recursive).
    const auto addFolder = [&](const QString &dirPath) -> QStringList {
        DirId id;
        if (dirId(dirPath, id) && !entered.insert(id).second)
            return {};
        const QDir dir(dirPath.isEmpty() ? QStringLiteral(".") : dirPath);
        QStringList files =
            dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [&mask](const QString &f) { return !maskMatches(mask, f); }),
                    files.end());
        sortNames(files);
        TagPrefetcher prefetch(m_lists, readTags ? files.size() : 0,
                               [](const QString &fileName) { return fileName; }, m_pump);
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
        if (!recursive)
            return {};
        QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
        subs.erase(std::remove_if(subs.begin(), subs.end(),
                                  [](const QString &d) { return d.startsWith(QLatin1Char('.')); }),
                   subs.end());
        sortNames(subs);
        return subs;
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
    return made;
}
