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

// Case folding code point by code point, as Qt's case-insensitive comparison does it, of the
// units [from, size) of text (anything indexable by unit); plain ASCII, the usual song name,
// takes a short way. put() gets the folded UTF-16 units and returns false to stop.
template <class Text, class Put>
void foldUnits(const Text &text, qsizetype size, qsizetype from, Put &&put)
{
    for (qsizetype i = from; i < size; ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            if (!put(char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c)))
                return;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1]);
            ++i;
        }
        c = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(c)) {
            if (!put(QChar::highSurrogate(c)) || !put(QChar::lowSurrogate(c)))
                return;
        } else if (!put(char16_t(c))) {
            return;
        }
    }
}

// The units of a name as the list stores it.
struct StoredUnits
{
    PackedSongs::StoredText text;
    char16_t operator[](qsizetype i) const
    {
        if (text.latin1)
            return static_cast<const unsigned char *>(text.data)[i];
        char16_t u;
        std::memcpy(&u, static_cast<const char *>(text.data) + i * 2, sizeof u);
        return u;
    }
};

struct ViewUnits
{
    QStringView text;
    char16_t operator[](qsizetype i) const { return text[i].unicode(); }
};

// Every Latin-1 character folds to one unit.
const std::array<char16_t, 256> &latin1Folds()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (char32_t c = 0; c < 256; ++c)
            t[c] = char16_t(QChar::toCaseFolded(c));
        return t;
    }();
    return table;
}

} // namespace

QString SongSearchIndex::folded(QStringView text)
{
    QString out;
    out.reserve(text.size());
    foldUnits(ViewUnits{text}, text.size(), 0, [&out](char16_t u) {
        out.append(QChar(u));
        return true;
    });
    return out;
}

SongSearchIndex::Head SongSearchIndex::headOf(const char16_t *units, std::size_t length)
{
    Head head;
    std::memcpy(head.word, units, std::min(length, HeadLength) * sizeof(char16_t));
    return head;
}

SongSearchIndex::Head SongSearchIndex::makeHead(int row) const
{
    const PackedSongs::StoredText text = m_model.songNameTextAt(row);
    std::array<char16_t, HeadLength> units{};
    std::size_t n = 0;
    foldUnits(StoredUnits{text}, text.size, 0, [&](char16_t u) {
        units[n++] = u;
        return n < HeadLength;
    });
    return headOf(units.data(), HeadLength);
}

namespace {

// Eight ASCII letters A-Z made lower case at once (the bytes must all be below 0x80).
std::uint64_t asciiLower(std::uint64_t bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t aboveA = bytes + ones * (0x80 - 'A');
    const std::uint64_t aboveZ = bytes + ones * (0x80 - 'Z' - 1);
    const std::uint64_t upper = (aboveA ^ aboveZ) & ones * 0x80;
    return bytes | upper >> 2;
}

} // namespace

bool SongSearchIndex::restMatches(int row, const Needle &needle, std::size_t from) const
{
    const PackedSongs::StoredText text = m_model.songNameTextAt(row);
    const std::size_t length = needle.length;
    if (std::size_t(text.size) < length)
        return false;
    if (text.latin1) {
        const auto *bytes = static_cast<const unsigned char *>(text.data);
        std::size_t i = from;
        if (needle.ascii) {
            // A character above ASCII folds to one above ASCII: it never matches here.
            constexpr std::uint64_t high = 0x8080808080808080u;
            for (; i + 8 <= length; i += 8) {
                std::uint64_t name, want;
                std::memcpy(&name, bytes + i, 8);
                std::memcpy(&want, needle.ascii + i, 8);
                if ((name & high) != 0 || asciiLower(name) != want)
                    return false;
            }
        }
        const auto &folds = latin1Folds();
        for (; i < length; ++i)
            if (folds[bytes[i]] != needle.units[i])
                return false;
        return true;
    }
    const StoredUnits units{text};
    // A surrogate pair across `from` is folded as a whole.
    if (from > 0 && from < length && QChar::isHighSurrogate(units[qsizetype(from) - 1]) &&
        QChar::isLowSurrogate(units[qsizetype(from)]))
        --from;
    std::size_t i = from;
    bool same = true;
    foldUnits(units, text.size, qsizetype(from), [&](char16_t u) {
        if (i >= length)
            return false;
        same = u == needle.units[i++];
        return same;
    });
    return same && i >= length;
}

void SongSearchIndex::rebuild()
{
    const int rows = m_model.rowCount();
    m_heads.clear();
    m_heads.shrink_to_fit();
    m_heads.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r)
        m_heads.push_back(makeHead(r));
}

void SongSearchIndex::rowsInserted(int first, int last)
{
    std::vector<Head> made;
    made.reserve(std::size_t(last - first + 1));
    for (int r = first; r <= last; ++r)
        made.push_back(makeHead(r));
    m_heads.insert(m_heads.begin() + first, made.begin(), made.end());
}

void SongSearchIndex::rowsRemoved(int first, int last)
{
    m_heads.erase(m_heads.begin() + first, m_heads.begin() + last + 1);
}

void SongSearchIndex::rowsChanged(int first, int last)
{
    for (int r = std::max(first, 0); r <= last && r < int(m_heads.size()); ++r)
        m_heads[std::size_t(r)] = makeHead(r);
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
    // A text within the head and without NUL units is matched by the head alone: a shorter
    // name's padding differs from it.
    const bool headDecides =
        length <= HeadLength && std::find(needle, needle + length, u'\0') == needle + length;
    const std::size_t from = std::min(length, HeadLength);
    QByteArray ascii;
    if (std::all_of(needle, needle + length, [](char16_t u) { return u < 0x80; })) {
        ascii.resize(qsizetype(length));
        std::copy(needle, needle + length, ascii.begin());
    }
    const Needle n{needle, length, ascii.isNull() ? nullptr : ascii.constData()};
    // Names are read from the list: never past its end, even in a moment the index lags.
    const std::size_t rows = std::min(m_heads.size(), std::size_t(m_model.rowCount()));
    for (std::size_t r = 0; r < rows; ++r) {
        const Head &head = m_heads[r];
        if (((head.word[0] ^ want.word[0]) & mask.word[0]) != 0 ||
            ((head.word[1] ^ want.word[1]) & mask.word[1]) != 0)
            continue;
        if (headDecides || restMatches(int(r), n, from))
            return int(r);
    }
    return -1;
}
