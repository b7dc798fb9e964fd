#include "select/SongSearchIndex.h"

#include "songs/SongListModel.h"

#include <algorithm>
#include <cstring>

SongSearchIndex::SongSearchIndex(const SongListModel &model, QObject *parent)
    : QObject(parent), m_model(model)
{
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsInserted(first, last); });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsRemoved(first, last); });
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                rowsChanged(topLeft.row(), bottomRight.row());
            });
    // Sorting, moves and resets rebuild: they touch every row anyway.
    connect(&model, &QAbstractItemModel::layoutChanged, this, &SongSearchIndex::rebuild);
    connect(&model, &QAbstractItemModel::rowsMoved, this, &SongSearchIndex::rebuild);
    connect(&model, &QAbstractItemModel::modelReset, this, &SongSearchIndex::rebuild);
    rebuild();
}

namespace {

// Case folding code point by code point, as Qt's case-insensitive comparison does it; plain
// ASCII, the usual song name, takes a short way. put() gets the folded UTF-16 units.
template <class Put> void fold(QStringView text, Put &&put)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            put(char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        c = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(c)) {
            put(QChar::highSurrogate(c));
            put(QChar::lowSurrogate(c));
        } else {
            put(char16_t(c));
        }
    }
}

} // namespace

QString SongSearchIndex::folded(QStringView text)
{
    QString out;
    out.reserve(text.size());
    fold(text, [&out](char16_t u) { out.append(QChar(u)); });
    return out;
}

SongSearchIndex::Head SongSearchIndex::headOf(const char16_t *units, std::size_t length)
{
    Head head;
    std::memcpy(head.word, units, std::min(length, HeadLength) * sizeof(char16_t));
    return head;
}

SongSearchIndex::Row SongSearchIndex::makeRow(const QString &songName)
{
    // The first units go into the row, the rest straight into the buffer.
    std::array<char16_t, HeadLength> head{};
    std::size_t length = 0;
    Row row;
    row.offset = std::uint32_t(m_units.size());
    fold(songName, [&](char16_t u) {
        if (length < HeadLength)
            head[length] = u;
        else
            m_units.push_back(u);
        ++length;
    });
    row.head = headOf(head.data(), HeadLength);
    row.length = std::uint32_t(length);
    return row;
}

void SongSearchIndex::dropUnits(const Row &row)
{
    if (row.length > HeadLength)
        m_unusedUnits += row.length - HeadLength;
}

void SongSearchIndex::rebuild()
{
    const int rows = m_model.rowCount();
    m_rows.clear();
    m_units.clear();
    m_unusedUnits = 0;
    m_rows.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r)
        m_rows.push_back(makeRow(m_model.at(r).songName));
}

void SongSearchIndex::rowsInserted(int first, int last)
{
    std::vector<Row> made;
    made.reserve(std::size_t(last - first + 1));
    for (int r = first; r <= last; ++r)
        made.push_back(makeRow(m_model.at(r).songName));
    m_rows.insert(m_rows.begin() + first, made.begin(), made.end());
}

void SongSearchIndex::rowsRemoved(int first, int last)
{
    for (int r = first; r <= last; ++r)
        dropUnits(m_rows[std::size_t(r)]);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    // Compact once the gaps outweigh the names still listed.
    if (m_unusedUnits > m_units.size() / 2 + 4096)
        rebuild();
}

void SongSearchIndex::rowsChanged(int first, int last)
{
    for (int r = std::max(first, 0); r <= last && r < int(m_rows.size()); ++r) {
        dropUnits(m_rows[std::size_t(r)]);
        m_rows[std::size_t(r)] = makeRow(m_model.at(r).songName);
    }
}

int SongSearchIndex::firstMatch(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    const QString f = folded(text);
    const auto *needle = reinterpret_cast<const char16_t *>(f.utf16());
    const auto length = std::size_t(f.size());
    const Head want = headOf(needle, length);
    // Only the units the text has take part in the comparison of the heads.
    std::array<char16_t, HeadLength> ones;
    ones.fill(0xffff);
    const Head mask = headOf(ones.data(), length);
    const std::size_t restBytes =
        length > HeadLength ? (length - HeadLength) * sizeof(char16_t) : 0;
    const char16_t *rest = needle + HeadLength;
    const char16_t *units = m_units.data();
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const Row &row = m_rows[r];
        if (((row.head.word[0] ^ want.word[0]) & mask.word[0]) != 0 ||
            ((row.head.word[1] ^ want.word[1]) & mask.word[1]) != 0 || row.length < length)
            continue;
        if (restBytes && std::memcmp(rest, units + row.offset, restBytes) != 0)
            continue;
        return int(r);
    }
    return -1;
}
