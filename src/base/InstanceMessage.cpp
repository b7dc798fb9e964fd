/*
 * Writes the message for a running copy and reads it back from pieces of any size. feed gathers
 * bytes in m_buffer as m_state directs; takeLine and takeNames check each completed piece, move
 * the state on and queue a part for next to hand out. m_names is filled just before Files is
 * queued. Malformed input ends the reading, but parts queued before it can still be taken.
 */
#include "base/InstanceMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr QByteArrayView kRestore = "restore\n";
constexpr QByteArrayView kFiles = "files ";
// No header line is longer; a longer one is not ours.
constexpr qsizetype kMaxLine = 32;

} // namespace

QByteArray InstanceMessage::encode(const QStringList &names)
{
    QByteArray payload;
    for (const QString &name : names) {
        const QByteArray bytes = QFile::encodeName(name);
        // An empty name would put two NUL bytes in a row, and takeNames would then reject all the
        // names.
        if (bytes.isEmpty() || bytes.contains('\0'))
            continue;
        // Stops at the first name that does not fit, even if a later one would; the 1 is for its
        // NUL.
        if (payload.size() + bytes.size() + 1 > MaxNamesBytes)
            break;
        payload += bytes;
        payload += '\0';
    }
    QByteArray message = kRestore.toByteArray();
    if (!payload.isEmpty())
        message += kFiles.toByteArray() + QByteArray::number(payload.size()) + '\n' + payload;
    return message;
}

void InstanceMessage::feed(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        switch (m_state) {
        case State::Start:
        case State::Restored: {
            const qsizetype end = bytes.indexOf('\n');
            const qsizetype take = end < 0 ? bytes.size() : end + 1;
            // Tested before appending, so a sender that never ends its line cannot make the buffer
            // grow past the limit.
            if (m_buffer.size() + take > kMaxLine)
                return setMalformed();
            m_buffer += bytes.first(take);
            bytes = bytes.sliced(take);
            if (end >= 0)
                takeLine();
            break;
        }
        case State::Names: {
            // Takes no more than was announced. With 10 bytes announced, 6 held and 8 arriving, 4
            // complete the names and the other 4 meet State::Done, which makes the message
            // malformed.
            const qsizetype take = std::min(bytes.size(), m_namesBytes - m_buffer.size());
            m_buffer += bytes.first(take);
            bytes = bytes.sliced(take);
            if (m_buffer.size() == m_namesBytes)
                takeNames();
            break;
        }
        case State::Done: // nothing may follow a whole message
            return setMalformed();
        case State::Malformed:
            return;
        }
    }
}

InstanceMessage::Part InstanceMessage::next()
{
    return m_parts.isEmpty() ? Part::None : m_parts.takeFirst();
}

void InstanceMessage::setMalformed()
{
    if (m_state == State::Malformed)
        return;
    m_state = State::Malformed;
    m_buffer.clear();
    m_parts << Part::Malformed;
}

// m_buffer holds one line with its end.
void InstanceMessage::takeLine()
{
    // Emptying m_buffer here matters because the Names state measures its progress by the buffer's
    // size.
    const QByteArray line = std::exchange(m_buffer, {});
    if (m_state == State::Start) {
        if (line != kRestore)
            return setMalformed();
        m_state = State::Restored;
        m_parts << Part::Restore;
        return;
    }
    if (!line.startsWith(kFiles))
        return setMalformed();
    // Cuts off the keyword and the line end: "files 12\n" leaves "12".
    const QByteArrayView count = QByteArrayView(line).sliced(kFiles.size()).chopped(1);
    // Digits only: no sign, no blanks, no leading zero; at least one name byte.
    if (count.isEmpty() || count.front() == '0' ||
        !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return setMalformed();
    bool ok = false;
    const qlonglong n = count.toLongLong(&ok);
    if (!ok || n > MaxNamesBytes)
        return setMalformed();
    m_namesBytes = qsizetype(n);
    m_state = State::Names;
}

// m_buffer holds all the announced name bytes.
void InstanceMessage::takeNames()
{
    const QByteArray bytes = std::exchange(m_buffer, {});
    // back() needs at least one byte, which takeLine ensured by refusing a count of zero.
    if (bytes.back() != '\0')
        return setMalformed();
    QStringList names;
    // The final NUL is dropped first, since split would otherwise yield an empty last part and
    // fail the message.
    for (const QByteArray &part : bytes.first(bytes.size() - 1).split('\0')) {
        if (part.isEmpty())
            return setMalformed();
        names << QFile::decodeName(part);
    }
    m_names = std::move(names);
    m_state = State::Done;
    m_parts << Part::Files;
}

QStringList InstanceMessage::regularFiles(const QStringList &names)
{
    QStringList files;
    for (const QString &name : names) {
        if (!QDir::isAbsolutePath(name))
            continue;
        const QFileInfo info(name);
        if (info.isFile())
            files << QDir::cleanPath(info.absoluteFilePath());
    }
    return files;
}
