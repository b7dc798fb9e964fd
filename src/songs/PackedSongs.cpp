/*
 * Packs each song entry into one heap block and unpacks it again on request. make() gets an index
 * from the folder table, then fills the block in a fixed order: folder index, song name, name
 * within the folder, each text behind its own length header. The readers step through the block in
 * that same order, so a change of layout must be made on both sides. A row holds only the index of
 * its folder, so rows may move between lists only while those share one folder table.
 */
#include "songs/PackedSongs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr quint32 kLatin1 = 0x80000000u;

bool fitsLatin1(QStringView text)
{
    // Surrogate halves lie above 0xFF, so a name holding one is kept as UTF-16 throughout; an
    // empty text counts as Latin-1.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Header of a length-prefixed text: its length in characters, the top bit set for Latin-1.
std::size_t packedSize(QStringView text, bool latin1)
{
    return sizeof(quint32) + std::size_t(text.size()) * (latin1 ? 1 : 2);
}

char *pack(char *p, QStringView text, bool latin1)
{
    const quint32 header = quint32(text.size()) | (latin1 ? kLatin1 : 0);
    // Copied with memcpy because the header may be unaligned: "Abc" in Latin-1 takes 4 + 3 bytes,
    // so the next header starts 7 bytes on.
    std::memcpy(p, &header, sizeof header);
    p += sizeof header;
    if (latin1) {
        for (QChar c : text)
            *p++ = char(c.unicode());
    } else {
        std::memcpy(p, text.utf16(), std::size_t(text.size()) * 2);
        p += text.size() * 2;
    }
    return p;
}

} // namespace

quint32 PackedSongs::Folders::intern(QStringView folder)
{
    if (folder.isEmpty())
        return 0;
    // A run of songs from one folder is answered here, without building a key or hashing it.
    if (m_names[m_last] == folder)
        return m_last;
    const QString key = folder.toString();
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd())
        return m_last = *found;
    m_last = quint32(m_names.size());
    m_names.push_back(key);
    m_index.insert(key, m_last);
    return m_last;
}

void PackedSongs::Folders::clearIfUnused(bool unused)
{
    if (!unused || m_names.size() == 1)
        return;
    m_names.resize(1);
    m_index.clear();
    // intern() uses m_last to index m_names unchecked, so it must not outlive the names dropped
    // above.
    m_last = 0;
}

PackedSongs::Row PackedSongs::make(SongId id, const QString &songName, const QString &fileName)
{
    // For "/music/a.mp3" the slash is at 6, giving "/music/" and "a.mp3". Without a slash the
    // index is -1, so the folder is empty and the base is the whole name.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QStringView folder = QStringView(fileName).left(slash + 1);
    const QStringView base = QStringView(fileName).mid(slash + 1);
    const bool songLatin1 = fitsLatin1(songName);
    const bool baseLatin1 = fitsLatin1(base);
    Row row;
    row.id = id;
    row.m_text = std::make_unique_for_overwrite<char[]>(
        sizeof(quint32) + packedSize(songName, songLatin1) + packedSize(base, baseLatin1));
    char *p = row.m_text.get();
    const quint32 folderIndex = m_folders->intern(folder);
    std::memcpy(p, &folderIndex, sizeof folderIndex);
    p = pack(p + sizeof folderIndex, songName, songLatin1);
    pack(p, base, baseLatin1);
    return row;
}

QString PackedSongs::text(const char *&p)
{
    quint32 header;
    std::memcpy(&header, p, sizeof header);
    p += sizeof header;
    const qsizetype n = qsizetype(header & ~kLatin1);
    if (header & kLatin1) {
        const QString s = QString::fromLatin1(p, n);
        p += n;
        return s;
    }
    QString s(n, Qt::Uninitialized);
    std::memcpy(s.data(), p, std::size_t(n) * 2);
    p += n * 2;
    return s;
}

QString PackedSongs::songName(std::size_t i) const
{
    const char *p = m_rows[i].m_text.get() + sizeof(quint32);
    return text(p);
}

PackedSongs::StoredText PackedSongs::songNameText(std::size_t i) const
{
    const char *p = m_rows[i].m_text.get() + sizeof(quint32);
    quint32 header;
    std::memcpy(&header, p, sizeof header);
    return {p + sizeof header, qsizetype(header & ~kLatin1), (header & kLatin1) != 0};
}

QString PackedSongs::fileName(std::size_t i) const
{
    const char *p = m_rows[i].m_text.get();
    quint32 folder;
    std::memcpy(&folder, p, sizeof folder);
    p += sizeof folder;
    quint32 songHeader;
    std::memcpy(&songHeader, p, sizeof songHeader);
    const qsizetype songChars = qsizetype(songHeader & ~kLatin1);
    // Steps over the song name undecoded; its width per character comes from its own header.
    p += sizeof songHeader + songChars * ((songHeader & kLatin1) ? 1 : 2);
    const QString &folderName = m_folders->at(folder);
    return folderName.isEmpty() ? text(p) : folderName + text(p);
}

void PackedSongs::insert(std::size_t at, std::vector<Row> &rows)
{
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(at), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    // The moved-from rows have lost their text blocks, so none are left for the caller.
    rows.clear();
}

void PackedSongs::takeAll(PackedSongs &other)
{
    if (m_rows.empty()) {
        m_rows.swap(other.m_rows);
        return;
    }
    m_rows.insert(m_rows.end(), std::make_move_iterator(other.m_rows.begin()),
                  std::make_move_iterator(other.m_rows.end()));
    other.m_rows.clear();
}

void PackedSongs::erase(std::size_t first, std::size_t last)
{
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(first), m_rows.begin() + std::ptrdiff_t(last));
}

void PackedSongs::permute(const std::vector<int> &order)
{
    // order must name each row exactly once: a repeated index would give a row whose text has
    // already been moved out, and an omitted row is lost.
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int from : order)
        sorted.push_back(std::move(m_rows[std::size_t(from)]));
    m_rows = std::move(sorted);
}
