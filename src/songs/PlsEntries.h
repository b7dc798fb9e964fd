#pragma once

#include <QHash>
#include <QString>

#include <deque>
#include <optional>

// The entries of one PLS section, paired by their numbers. A "File" and a "Title" line with the
// same number form one entry in whatever order they come; the entry's place is that of its first
// line. An entry is ready when both of its lines have come, or when a second line of a kind it
// already has starts a new entry of that number; finish() makes every entry ready, so a file
// whose title never comes is taken without one. A title that no file of its number claims by
// then goes to the file whose line came right before it, if that file has none: numbers that
// disagree pair in line order. Entries leave in their places' order, so a file whose every
// "File" line is followed by its "Title" line gets each entry at its "Title" line.
class PlsEntries
{
public:
    struct Entry
    {
        QString fileName;
        std::optional<QString> title; // none: the file had no "Title" line
    };

    // key is the text between the word and the "=". found is the full name of the song file the
    // line names, or empty when it names none (its title then adds nothing).
    void file(QStringView key, const QString &found);
    void title(QStringView key, const QString &title);
    void finish();

    // The next ready entry with a song file, in order.
    std::optional<Entry> takeReady();

private:
    struct Slot
    {
        QString key;
        QString fileName;
        std::optional<QString> title;
        bool hasFile = false;
        bool ready = false;
        qsizetype afterFile = -1; // a title's: the slot of the "File" line right before it
    };
    // The slot of the latest entry with this key that still lacks the line, or a new one; as a
    // count from the start.
    qsizetype slotFor(QStringView key, bool fileLine);
    Slot &at(qsizetype index) { return m_slots[std::size_t(index - m_first)]; }
    static QString normalKey(QStringView key);

    std::deque<Slot> m_slots;
    qsizetype m_first = 0;            // the number of slots taken so far
    QHash<QString, qsizetype> m_open; // key -> its latest slot not taken (counted from the start)
    qsizetype m_previousFile = -1;    // the slot of the last line, when it was a "File" line
};
