/*
 * Pairs File and Title lines through a queue of slots, one slot for each entry being built. file()
 * and title() both ask slotFor() which slot to fill, and takeReady() hands finished slots out from
 * the front only. Slots are numbered from the start of the section, so a number kept in m_open or
 * m_previousFile keeps its meaning after earlier slots have left.
 */
#include "songs/PlsEntries.h"

#include <algorithm>

QString PlsEntries::normalKey(QStringView key)
{
    const QStringView k = key.trimmed();
    // "File01" and "Title1" are one entry.
    if (!k.isEmpty() && std::all_of(k.begin(), k.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        })) {
        qsizetype zeros = 0;
        // Stops before the last digit, so "000" becomes "0" and not the empty key of a line
        // without a number.
        while (zeros + 1 < k.size() && k.at(zeros) == QLatin1Char('0'))
            ++zeros;
        return k.mid(zeros).toString();
    }
    return k.toString().toCaseFolded();
}

qsizetype PlsEntries::slotFor(QStringView key, bool fileLine)
{
    const QString k = normalKey(key);
    if (const auto it = m_open.constFind(k); it != m_open.cend()) {
        Slot &open = at(*it);
        if (fileLine ? !open.hasFile : !open.title)
            return *it;
        // A second line of the same kind: that entry can get nothing more.
        open.ready = true;
    }
    const qsizetype index = m_first + qsizetype(m_slots.size());
    // Replaces the older slot under this key: after File1, File1, Title1 the title joins the
    // second file.
    m_open.insert(k, index);
    m_slots.emplace_back().key = k;
    return index;
}

void PlsEntries::file(QStringView key, const QString &found)
{
    const qsizetype index = slotFor(key, true);
    Slot &slot = at(index);
    slot.hasFile = true;
    slot.fileName = found;
    if (slot.title)
        slot.ready = true;
    m_previousFile = index;
}

void PlsEntries::title(QStringView key, const QString &title)
{
    Slot &slot = at(slotFor(key, false));
    slot.title = title;
    if (slot.hasFile)
        slot.ready = true;
    else
        slot.afterFile = m_previousFile;
    m_previousFile = -1;
}

void PlsEntries::finish()
{
    for (Slot &slot : m_slots) {
        // A file slot below m_first has already been taken, and at() must not be asked for it.
        if (slot.title && !slot.hasFile && slot.afterFile >= m_first) {
            Slot &file = at(slot.afterFile);
            if (!file.title)
                file.title = std::move(slot.title);
        }
    }
    for (Slot &slot : m_slots)
        slot.ready = true;
    m_open.clear();
    m_previousFile = -1;
}

std::optional<PlsEntries::Entry> PlsEntries::takeReady()
{
    while (!m_slots.empty() && m_slots.front().ready) {
        Slot slot = std::move(m_slots.front());
        m_slots.pop_front();
        // A newer slot may hold this key by now, and its mapping has to stay.
        if (const auto it = m_open.constFind(slot.key); it != m_open.cend() && *it == m_first)
            m_open.erase(it);
        ++m_first;
        if (!slot.fileName.isEmpty())
            return Entry{std::move(slot.fileName), std::move(slot.title)};
    }
    return std::nullopt;
}
