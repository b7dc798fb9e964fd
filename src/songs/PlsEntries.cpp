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
        while (zeros + 1 < k.size() && k.at(zeros) == QLatin1Char('0'))
            ++zeros;
        return k.mid(zeros).toString();
    }
    return k.toString().toCaseFolded();
}

PlsEntries::Slot &PlsEntries::slotFor(QStringView key, bool fileLine)
{
    const QString k = normalKey(key);
    if (const auto it = m_open.constFind(k); it != m_open.cend()) {
        Slot &open = m_slots[std::size_t(*it - m_first)];
        if (fileLine ? !open.hasFile : !open.title)
            return open;
        // A second line of the same kind: that entry can get nothing more.
        open.ready = true;
    }
    m_open.insert(k, m_first + qsizetype(m_slots.size()));
    Slot &slot = m_slots.emplace_back();
    slot.key = k;
    return slot;
}

void PlsEntries::file(QStringView key, const QString &found)
{
    Slot &slot = slotFor(key, true);
    slot.hasFile = true;
    slot.fileName = found;
    if (slot.title)
        slot.ready = true;
}

void PlsEntries::title(QStringView key, const QString &title)
{
    Slot &slot = slotFor(key, false);
    slot.title = title;
    if (slot.hasFile)
        slot.ready = true;
}

void PlsEntries::finish()
{
    for (Slot &slot : m_slots)
        slot.ready = true;
    m_open.clear();
}

std::optional<PlsEntries::Entry> PlsEntries::takeReady()
{
    while (!m_slots.empty() && m_slots.front().ready) {
        Slot slot = std::move(m_slots.front());
        m_slots.pop_front();
        if (const auto it = m_open.constFind(slot.key); it != m_open.cend() && *it == m_first)
            m_open.erase(it);
        ++m_first;
        if (!slot.fileName.isEmpty())
            return Entry{std::move(slot.fileName), std::move(slot.title)};
    }
    return std::nullopt;
}
