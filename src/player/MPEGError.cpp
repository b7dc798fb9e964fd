/*
 * Pairs a user message with its error code and turns the library's numeric codes into fixed
 * English texts.
 */
#include "player/MPEGError.h"

#include <array>

namespace {
const std::array<const char *, 6> kMessages = {
    "MPEG library not loaded", "Internal decoder error",       "Incorrect mode",
    "Input stream error",      "Input stream is non-seekable", "Output device failure",
};
} // namespace

// Keeps the UTF-8 bytes as a member because what() returns a pointer into them.
TMPEGError::TMPEGError(const QString &message, quint8 errorCode)
    : FMessage(message), FWhat(message.toUtf8()), FErrorCode(errorCode)
{
}

QString TMPEGError::MessageFor(qint32 code)
{
    if (code >= 0 && code < static_cast<qint32>(kMessages.size()))
        return QString::fromLatin1(kMessages[static_cast<size_t>(code)]);
    return QStringLiteral("MPEG library error %1").arg(code);
}
