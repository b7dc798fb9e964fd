#include "songs/PlaylistWriter.h"
#include "base/FileNames.h"

#include "base/ProgressGauge.h"
#include "mpeg/MPEGAudio.h"
#include "songs/PlaylistLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using PlaylistLine::oneLine;

const char *alignText(PlaylistWriter::HtmlOptions::Align align)
{
    switch (align) {
    case PlaylistWriter::HtmlOptions::Align::Left:
        return "left";
    case PlaylistWriter::HtmlOptions::Align::Right:
        return "right";
    case PlaylistWriter::HtmlOptions::Align::Center:
        break;
    }
    return "center";
}

const char *valignText(PlaylistWriter::HtmlOptions::VAlign align)
{
    switch (align) {
    case PlaylistWriter::HtmlOptions::VAlign::Top:
        return "top";
    case PlaylistWriter::HtmlOptions::VAlign::Bottom:
        return "bottom";
    case PlaylistWriter::HtmlOptions::VAlign::Middle:
        break;
    }
    return "middle";
}

// Collects the text and hands it to the file in large pieces, on the descriptor itself: a short
// write is carried on, and a failure keeps the errno that says why.
class LineSink
{
public:
    explicit LineSink(int fd) : m_fd(fd) { m_buffer.reserve(Chunk + 4096); }

    void line(const QString &text)
    {
        m_buffer += text.toUtf8();
        m_buffer += "\r\n";
        if (m_buffer.size() >= Chunk)
            flush();
    }
    bool flush()
    {
        if (m_failed)
            return false;
        const char *p = m_buffer.constData();
        std::size_t left = std::size_t(m_buffer.size());
        while (left > 0) {
            const ssize_t n = ::write(m_fd, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A regular file takes no bytes only when it cannot grow.
                m_errno = n < 0 ? errno : ENOSPC;
                m_failed = true;
                break;
            }
            p += n;
            left -= std::size_t(n);
        }
        m_buffer.clear();
        return !m_failed;
    }
    bool failed() const { return m_failed; }
    QString errorString() const { return QString::fromLocal8Bit(std::strerror(m_errno)); }

private:
    static constexpr qsizetype Chunk = 1 << 18;
    int m_fd;
    QByteArray m_buffer;
    bool m_failed = false;
    int m_errno = 0;
};

// An existing name that is no regular file (a device, a FIFO, a folder; also behind a symbolic
// link) must never be replaced by one.
bool isOtherThanRegularFile(const QString &fileName)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace

PlaylistWriter::Format PlaylistWriter::formatFor(const QString &fileName)
{
    const QString ext = FileNames::extension(fileName);
    if (ext == QLatin1String(".m3u"))
        return Format::M3U;
    if (ext == QLatin1String(".pls"))
        return Format::PLS;
    if (ext == QLatin1String(".htm") || ext == QLatin1String(".html"))
        return Format::HTML;
    return Format::Text;
}

QString PlaylistWriter::ColorToHtml(const QColor &color)
{
    struct Named
    {
        QRgb rgb;
        const char *name;
    };
    static constexpr Named kNames[] = {
        {0x000000, "Black"},  {0x800000, "Maroon"},  {0x008000, "Green"}, {0x808000, "Olive"},
        {0x000080, "Navy"},   {0x800080, "Purple"},  {0x008080, "Teal"},  {0x808080, "Gray"},
        {0xC0C0C0, "Silver"}, {0xFF0000, "Red"},     {0x00FF00, "Lime"},  {0xFFFF00, "Yellow"},
        {0x0000FF, "Blue"},   {0xFF00FF, "Fuchsia"}, {0x00FFFF, "Aqua"},  {0xFFFFFF, "White"},
    };
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    for (const Named &n : kNames)
        if (n.rgb == rgb)
            return QLatin1String(n.name);
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QString PlaylistWriter::htmlEscaped(const QString &text)
{
    // &, <, > and " as QString::toHtmlEscaped does; everything outside ASCII as a numeric
    // reference, so the page needs no charset declaration to show the names right.
    const QString escaped = text.toHtmlEscaped();
    QString out;
    out.reserve(escaped.size());
    for (const char32_t c : QStringView(escaped).toUcs4()) {
        if (c < 0x80)
            out += QChar(char16_t(c));
        else
            out += QStringLiteral("&#%1;").arg(uint(c));
    }
    return out;
}

PlaylistWriter::Result PlaylistWriter::write(const QString &fileName,
                                             std::span<const SongEntry> entries)
{
    m_error.clear();
    if (isOtherThanRegularFile(fileName)) {
        m_error = QStringLiteral("not a regular file");
        return Result::NotRegularFile;
    }
    QSaveFile file(fileName);
    // In a folder where no temporary file can be made, an existing writable file is written in
    // place; everywhere else the previous file stays until the new one is complete.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = file.errorString();
        return Result::OpenFailed;
    }
    if (m_gauge) {
        m_gauge->setPercent(0);
        m_gauge->showGauge();
    }
    LineSink out(file.handle());
    const HtmlOptions &h = m_html;
    const QString title = htmlEscaped(oneLine(h.title));
    const QString rowStart =
        QStringLiteral("    <tr align=%1 valign=%2 bgcolor=\"")
            .arg(QLatin1String(alignText(h.tableAlign)), QLatin1String(valignText(h.tableVAlign)));
    const auto htmlRow = [&](const QColor &back, const QColor &text, const QString &cell) {
        out.line(rowStart + ColorToHtml(back) + QStringLiteral("\"> <td>"));
        out.line(QStringLiteral("      <font color=\"") + ColorToHtml(text) +
                 QStringLiteral("\">"));
        out.line(QStringLiteral("        ") + cell);
        out.line(QStringLiteral("      </font>"));
        out.line(QStringLiteral("    </td> </tr>"));
    };

    switch (m_format) {
    case Format::M3U:
        out.line(QStringLiteral("#EXTM3U"));
        break;
    case Format::PLS:
        out.line(QStringLiteral("[playlist]"));
        break;
    case Format::HTML: {
        out.line(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">"));
        out.line(QStringLiteral("<html>"));
        out.line(QStringLiteral("<head>"));
        out.line(QStringLiteral("<title>") + title + QStringLiteral("</title>"));
        out.line(QStringLiteral("</head>"));
        out.line(QStringLiteral("<body text=\"%1\" bgcolor=\"%2\">")
                     .arg(ColorToHtml(h.mainText), ColorToHtml(h.mainBackground)));
        if (h.showCaption) {
            const int k = qBound(1, h.captionSize, 5);
            out.line(
                QStringLiteral("<div align=%1>").arg(QLatin1String(alignText(h.captionAlign))));
            out.line(QStringLiteral("  <h%1>%2</h%1>").arg(k).arg(title));
            out.line(QStringLiteral("</div>"));
        }
        out.line(QStringLiteral("<div align=center>"));
        out.line(QStringLiteral("  <table border=%1 cellpadding=%2 cellspacing=%3 width=\"%4%\">")
                     .arg(h.border)
                     .arg(h.cellpadding)
                     .arg(h.cellspacing)
                     .arg(h.width));
        if (h.showHeader)
            htmlRow(h.headerBackground, h.headerText, title);
        break;
    }
    case Format::Text:
        break;
    }

    std::unique_ptr<TMPEGAudio> analyser;
    if (m_format == Format::M3U && m_playTimes)
        analyser = std::make_unique<TMPEGAudio>(m_prompts, m_pump);

    // The playlist's own folder, for relative names.
    const QString below = QDir::cleanPath(QFileInfo(fileName).absolutePath()) + QLatin1Char('/');
    const auto written = [&](const QString &song) {
        if (!m_relativeNames)
            return song;
        const QString clean = FileNames::isCleanAbsolute(song)
                                  ? song
                                  : QDir::cleanPath(QFileInfo(song).absoluteFilePath());
        return clean.startsWith(below) ? clean.mid(below.size()) : song;
    };

    const qsizetype n = qsizetype(entries.size());
    int shown = 0;
    for (qsizetype i = 0; i < n && !out.failed(); ++i) {
        const SongEntry &e = entries[std::size_t(i)];
        if (!QFileInfo(e.fileName).isFile())
            continue;
        const int percent = ProgressGauge::percentOf(i, n - 1);
        if (m_gauge && percent != shown)
            m_gauge->setPercent(percent);
        shown = percent;
        const QString name = oneLine(e.songName);
        switch (m_format) {
        case Format::M3U: {
            QString fileLine = oneLine(written(e.fileName));
            // Other players take any line that begins with "#" for a comment.
            if (fileLine.startsWith(QLatin1Char('#')))
                fileLine.prepend(QStringLiteral("./"));
            QString seconds = QStringLiteral("0");
            if (analyser) {
                analyser->SetFileName(e.fileName);
                // A file it cannot load has asked its question by now; its time counts as 0.
                const quint32 time =
                    analyser->LastResult() == 0 && analyser->IsValid() ? analyser->Duration() : 0;
                seconds = QStringLiteral("%1").arg(time, 3, 10, QLatin1Char('0'));
            }
            out.line(QStringLiteral("#EXTINF:") + seconds + QLatin1Char(',') + name);
            out.line(fileLine);
            break;
        }
        case Format::PLS:
            out.line(QStringLiteral("File%1=").arg(i + 1) + oneLine(written(e.fileName)));
            out.line(QStringLiteral("Title%1=").arg(i + 1) + name);
            break;
        case Format::HTML:
            htmlRow(h.tableBackground, h.tableText, htmlEscaped(name));
            break;
        case Format::Text:
            out.line(name);
            break;
        }
    }
    analyser.reset();

    switch (m_format) {
    case Format::PLS:
        out.line(QStringLiteral("NumberOfEntries=%1").arg(n));
        out.line(QStringLiteral("Version=2"));
        break;
    case Format::HTML:
        out.line(QStringLiteral("  </table>"));
        out.line(QStringLiteral("</div>"));
        out.line(QStringLiteral("</body>"));
        out.line(QStringLiteral("</html>"));
        break;
    case Format::M3U:
    case Format::Text:
        break;
    }
    if (m_gauge)
        m_gauge->hideGauge();

    if (!out.flush()) {
        m_error = out.errorString();
        file.cancelWriting();
        return Result::WriteFailed;
    }
    if (isOtherThanRegularFile(fileName)) {
        // Swapped in while the file was being written: it cannot be put in place.
        m_error = QStringLiteral("not a regular file");
        file.cancelWriting();
        return Result::CommitFailed;
    }
    if (!file.commit()) {
        m_error = file.errorString();
        return Result::CommitFailed;
    }
    return Result::Written;
}
