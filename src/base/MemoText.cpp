#include "base/MemoText.h"

#include "base/TextFile.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a text cut at its byte limit ends: after its last line end, or, for one long line, at
// the start of a character (UTF-8) or of a code unit (UTF-16).
qsizetype cutPoint(const QByteArray &bytes, TextFile::Encoding encoding)
{
    const int unit = encoding == TextFile::Encoding::Bytes ? 1 : 2;
    qsizetype end = bytes.size() - bytes.size() % unit;
    for (qsizetype i = end - unit; i >= 0; i -= unit) {
        const char lo = bytes.at(encoding == TextFile::Encoding::Utf16BE ? i + 1 : i);
        const char hi =
            unit == 1 ? 0 : bytes.at(encoding == TextFile::Encoding::Utf16BE ? i : i + 1);
        if (hi == 0 && (lo == '\n' || lo == '\r'))
            return i + unit;
    }
    if (encoding != TextFile::Encoding::Bytes)
        return end;
    // Back over continuation bytes to the lead byte of the last character, which may be short.
    qsizetype at = end;
    while (at > 0 && (static_cast<unsigned char>(bytes.at(at - 1)) & 0xC0) == 0x80 && end - at < 3)
        --at;
    if (at > 0 && static_cast<unsigned char>(bytes.at(at - 1)) >= 0xC0)
        return at - 1;
    return end;
}

// Breaks every run of more than MaxLineChars characters without a line end, never between the
// halves of a surrogate pair.
QString brokenLines(const QString &text)
{
    QString out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            run = 0;
        } else if (run >= MemoText::MaxLineChars && !c.isLowSurrogate()) {
            if (out.isNull())
                out = text.left(i);
            out += QLatin1Char('\n');
            run = 0;
        }
        if (!out.isNull())
            out += c;
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            ++run;
    }
    return out.isNull() ? text : out;
}

} // namespace

QString MemoText::restNotShown(qint64 limit)
{
    return QStringLiteral("[The rest of the file is not shown: only its first %1 are read.]")
        .arg(QLocale::c().formattedDataSize(limit, 0, QLocale::DataSizeIecFormat));
}

MemoText::Text MemoText::read(const QString &fileName, qint64 limit)
{
    Text result;
    // Without blocking on a FIFO; the type is checked on the open descriptor.
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return result;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return result;
    }
    // One byte more than the limit tells whether there is more.
    QByteArray bytes(qsizetype(limit) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    result.read = true;
    result.cut = got > limit;
    if (result.cut) {
        bytes.truncate(limit);
        bytes.truncate(cutPoint(bytes, TextFile::sniff(bytes).first));
    }
    result.text = brokenLines(TextFile::decode(bytes));
    if (result.cut) {
        if (!result.text.isEmpty() && !result.text.endsWith(QLatin1Char('\n')) &&
            !result.text.endsWith(QLatin1Char('\r')))
            result.text += QLatin1Char('\n');
        result.text += restNotShown(limit);
    }
    return result;
}
