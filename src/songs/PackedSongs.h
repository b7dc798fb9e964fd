#pragma once

#include "songs/SongEntry.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// The song entries of one list, stored compactly: per entry its id and one block holding the
// song name and the file's name within its folder, each as Latin-1 bytes when every character
// fits, else as UTF-16. Folder names are kept once per list. The texts come back exactly as
// they were given.
class PackedSongs
{
public:
    // One stored entry: 16 bytes, plus its text block.
    class Row
    {
    public:
        SongId id = NoSong;

    private:
        friend class PackedSongs;
        std::unique_ptr<char[]> m_text;
    };

    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }

    SongId id(std::size_t i) const { return m_rows[i].id; }
    QString songName(std::size_t i) const;
    QString fileName(std::size_t i) const;
    SongEntry entry(std::size_t i) const { return {id(i), songName(i), fileName(i)}; }
    // A song name where it is stored, without a copy: Latin-1 bytes or UTF-16 units. Valid
    // until the row is removed or the list changes order.
    struct StoredText
    {
        const void *data = nullptr;
        qsizetype size = 0; // in characters
        bool latin1 = true;
    };
    StoredText songNameText(std::size_t i) const;

    // A row for this list (its folder is noted here); put it in with append() or insert().
    Row make(SongId id, const QString &songName, const QString &fileName);
    void append(Row row) { m_rows.push_back(std::move(row)); }
    void insert(std::size_t at, std::vector<Row> &rows);
    // Moves every row of other (made by this list) to the end; other is left empty.
    void takeAll(PackedSongs &other);
    void erase(std::size_t first, std::size_t last);
    // The row at order[i] moves to i.
    void permute(const std::vector<int> &order);
    void clear() { m_rows.clear(); }

    // Folder names are shared by this list and its pending rows, so they live in one table.
    class Folders
    {
    public:
        quint32 intern(QStringView folder);
        const QString &at(quint32 index) const { return m_names[index]; }
        // Forgets every folder: only when no row of the list is left.
        void clearIfUnused(bool unused);

    private:
        std::vector<QString> m_names{QString()};
        QHash<QString, quint32> m_index;
        quint32 m_last = 0;
    };
    void setFolders(std::shared_ptr<Folders> folders) { m_folders = std::move(folders); }

private:
    static QString text(const char *&p);
    std::vector<Row> m_rows;
    std::shared_ptr<Folders> m_folders = std::make_shared<Folders>();
};
