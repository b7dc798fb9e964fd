#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class SongListModel;

// Finds the first entry of a song list, in the list's current order, whose song name begins with
// a text, letters compared without regard to case. The first units of each row's case-folded
// name are kept beside the row, made once when the row arrives, and the index follows every
// change of the list (rows added, removed, changed, sorted, reset); the rest of a name is folded
// from the list's own stored text only for the rows whose first units match. Folding never
// changes the number of UTF-16 units of a character, so unit i of a folded name is the fold of
// unit i of the name.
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
    // The first folded units of a row, zero-padded: two words compared under a mask, so most
    // rows are rejected without reading their names.
    static constexpr std::size_t HeadLength = 8;
    struct Head
    {
        std::uint64_t word[2] = {0, 0};
    };
    static Head headOf(const char16_t *units, std::size_t length);
    Head makeHead(int row) const;
    // A folded search text; all-ASCII texts also as bytes, compared eight at a time.
    struct Needle
    {
        const char16_t *units = nullptr;
        std::size_t length = 0;
        const char *ascii = nullptr; // null when the text is not all ASCII
    };
    // Whether the folded name of row has at least needle.length units and its units from
    // `from` on are those of the needle.
    bool restMatches(int row, const Needle &needle, std::size_t from) const;
    void rebuild();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);

    const SongListModel &m_model;
    std::vector<Head> m_heads; // one per row the views know
};
