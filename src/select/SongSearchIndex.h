#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class SongListModel;

// Finds the first entry of a song list, in the list's current order, whose song name begins with
// a text, letters compared without regard to case. Each row's name is case-folded once, when the
// row arrives, into one contiguous buffer, and the index follows every change of the list (rows
// added, removed, changed, sorted, reset), so a keystroke only compares folded units.
class SongSearchIndex : public QObject
{
    Q_OBJECT

public:
    explicit SongSearchIndex(const SongListModel &model, QObject *parent = nullptr);

    // Row of the first matching entry; -1 when none matches or the text is empty.
    int firstMatch(const QString &text) const;

    // Case folding code point by code point, as Qt's case-insensitive comparison does it.
    static QString folded(QStringView text);

private:
    // The first folded units of each row sit in the row itself, as two words compared under a
    // mask, so most rows are rejected without touching the buffer.
    static constexpr std::size_t HeadLength = 8;
    struct Head
    {
        std::uint64_t word[2] = {0, 0};
    };
    struct Row
    {
        Head head;                // units 0..7, zero-padded
        std::uint32_t offset = 0; // of units 8.. in m_units
        std::uint32_t length = 0; // of the whole folded name
    };
    static Head headOf(const char16_t *units, std::size_t length);
    Row makeRow(const QString &songName);
    void rebuild();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);
    void dropUnits(const Row &row);

    const SongListModel &m_model;
    std::vector<Row> m_rows;       // one per row the views know
    std::vector<char16_t> m_units; // the rest of the folded names; removed rows leave gaps
    std::size_t m_unusedUnits = 0; // units of the gaps
};
