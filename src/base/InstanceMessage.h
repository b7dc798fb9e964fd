#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

// What a later copy sends the running one over the single-instance socket:
//
//   "restore\n"                         come to the front
//   "files <n>\n" + n bytes (optional)  file names, each ended by a NUL byte (a byte no file
//                                       name can hold), in the file system's encoding
//
// The reader takes the bytes as they arrive and hands out each part once it is whole. Anything
// else, or more than a part may hold, makes the message malformed; the rest is then ignored.
class InstanceMessage
{
public:
    // The most name bytes one message carries; names beyond it are not sent.
    static constexpr qsizetype MaxNamesBytes = 4 * 1024 * 1024;

    enum class Part { None, Restore, Files, Malformed };

    // The message asking for the front, with as many of the names as fit.
    static QByteArray encode(const QStringList &names);

    void feed(QByteArrayView bytes);
    // The next part that is whole, in the order they came; None while more bytes are needed (or
    // the message is done). Malformed comes once, and no part after it.
    Part next();
    // The names of the last Files part.
    const QStringList &names() const { return m_names; }

    // The names that are absolute names of regular files (a symbolic link counts for what it
    // points to), cleaned; everything else is left out.
    static QStringList regularFiles(const QStringList &names);

private:
    enum class State { Start, Restored, Names, Done, Malformed };
    void takeLine();
    void takeNames();
    void setMalformed();

    State m_state = State::Start;
    QByteArray m_buffer; // the part that is not whole yet
    QList<Part> m_parts; // whole, not taken yet
    qsizetype m_namesBytes = 0;
    QStringList m_names;
};
