#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one failure TMPEGPlayer raises: a message for the user and the decoder's error code.
// Codes: 0 library not loaded or not loadable, 1 to 5 the library's own codes (2 also for an
// operation in the wrong state), 254 no stream named.
class TMPEGError : public std::exception
{
public:
    explicit TMPEGError(const QString &message, quint8 errorCode = 0);

    const QString &Message() const { return FMessage; }
    quint8 ErrorCode() const { return FErrorCode; }
    const char *what() const noexcept override { return FWhat.constData(); }

    // The fixed text for a library error code: 0 "MPEG library not loaded" to 5 "Output device
    // failure"; codes above 5 have no text of their own and name their number.
    static QString MessageFor(qint32 code);

private:
    QString FMessage;
    QByteArray FWhat;
    quint8 FErrorCode;
};
