#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class SongListModel;

// Finds the first entry of a song list, in the list's current order, whose song name begins with
// a text, letters compared without regard to case. Each row's case-folded name prefix is worked
// out once, when the row arrives, and follows every change of the list (rows added, removed,
// sorted, reset), so a search only compares folded units and reads a name in full only when the
// text is longer than the stored prefix.
class SongSearchIndex : public QObject
{
    Q_OBJECT

public:
    static constexpr int PrefixLength = 7; // UTF-16 units kept per row

    explicit SongSearchIndex(const SongListModel &model, QObject *parent = nullptr);

    // Row of the first matching entry; -1 when none matches or the text is empty.
    int firstMatch(const QString &text) const;

private:
    struct Key
    {
        std::array<char16_t, PrefixLength> units{};
        std::uint16_t length = 0;
    };
    static Key keyFor(const QString &songName);
    static QString folded(QStringView text, int maxUnits);
    void rebuild();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);

    const SongListModel &m_model;
    std::vector<Key> m_keys; // one per row the views know
};
