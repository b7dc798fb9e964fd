#include "select/SongSearchIndex.h"

#include "songs/SongListModel.h"

#include <algorithm>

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

QString SongSearchIndex::folded(QStringView text, int maxUnits)
{
    // Code point by code point, as Qt's case-insensitive comparison folds.
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), maxUnits + 1));
    for (qsizetype i = 0; i < text.size() && out.size() < maxUnits; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        c = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    return out;
}

SongSearchIndex::Key SongSearchIndex::keyFor(const QString &songName)
{
    Key key;
    const QString f = folded(songName, PrefixLength);
    key.length = std::uint16_t(std::min<qsizetype>(f.size(), PrefixLength));
    std::copy_n(f.utf16(), key.length, key.units.begin());
    return key;
}

void SongSearchIndex::rebuild()
{
    const int rows = m_model.rowCount();
    m_keys.clear();
    m_keys.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r)
        m_keys.push_back(keyFor(m_model.at(r).songName));
}

void SongSearchIndex::rowsInserted(int first, int last)
{
    std::vector<Key> made;
    made.reserve(std::size_t(last - first + 1));
    for (int r = first; r <= last; ++r)
        made.push_back(keyFor(m_model.at(r).songName));
    m_keys.insert(m_keys.begin() + first, made.begin(), made.end());
}

void SongSearchIndex::rowsRemoved(int first, int last)
{
    m_keys.erase(m_keys.begin() + first, m_keys.begin() + last + 1);
}

void SongSearchIndex::rowsChanged(int first, int last)
{
    for (int r = std::max(first, 0); r <= last && r < int(m_keys.size()); ++r)
        m_keys[std::size_t(r)] = keyFor(m_model.at(r).songName);
}

int SongSearchIndex::firstMatch(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    const QString f = folded(text, int(text.size()) * 2);
    const qsizetype compared = std::min<qsizetype>(f.size(), PrefixLength);
    const bool longer = f.size() > PrefixLength;
    const auto *needle = reinterpret_cast<const char16_t *>(f.utf16());
    const char16_t first = needle[0];
    for (std::size_t r = 0; r < m_keys.size(); ++r) {
        const Key &k = m_keys[r];
        if (k.units[0] != first || k.length < compared)
            continue;
        if (!std::equal(needle + 1, needle + compared, k.units.begin() + 1))
            continue;
        if (longer && !m_model.at(int(r)).songName.startsWith(text, Qt::CaseInsensitive))
            continue;
        return int(r);
    }
    return -1;
}
