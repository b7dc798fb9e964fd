/*
 * Writes a list of songs as an M3U, PLS, HTML or plain text file. write() refuses a target that is
 * no regular file, opens a WholeFileWriter and hands over to writeBeside() when there is an event
 * pump, to writeHere() otherwise. Both run writeEntries(), which formats the lines through a
 * buffering LineSink and then commits or cancels the file. It reaches the gauge and the read-error
 * question only through a Progress object, because with a pump it runs on a worker thread while
 * the calling thread waits, pumps events and answers.
 */
#include "songs/PlaylistWriter.h"
#include "base/FileNames.h"

#include "base/EventPump.h"
#include "base/ProgressGauge.h"
#include "base/WholeFileWriter.h"
#include "mpeg/MPEGAudio.h"
#include "songs/PlaylistLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using PlaylistLine::oneLine;

// Center leaves the switch for the last return, so a value outside the enumerators still gives a
// valid attribute word.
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

// Collects the text and hands it to the file in large pieces.
class LineSink
{
public:
    // A flush comes only after a line has carried the buffer past Chunk, so the spare 4096 bytes
    // leave room for that last line.
    explicit LineSink(WholeFileWriter &file) : m_file(file) { m_buffer.reserve(Chunk + 4096); }

    // The text must hold no line break of its own; callers pass names through oneLine() first. A
    // failed flush is not reported here but remembered for failed().
    void line(const QString &text)
    {
        m_buffer += text.toUtf8();
        m_buffer += "\r\n";
        if (m_buffer.size() >= Chunk)
            flush();
    }
    // The buffer is emptied whether or not the write worked, and m_failed is never reset. So a
    // later call still returns false after an earlier failure, even with nothing left to write.
    bool flush()
    {
        if (!m_buffer.isEmpty() && !m_file.write(m_buffer))
            m_failed = true;
        m_buffer.clear();
        return !m_failed;
    }
    bool failed() const { return m_failed; }

private:
    static constexpr qsizetype Chunk = 1 << 18;
    WholeFileWriter &m_file;
    QByteArray m_buffer;
    bool m_failed = false;
};

// An existing name that is no regular file (a device, a FIFO, a folder; also behind a symbolic
// link) must never be replaced by one.
bool isOtherThanRegularFile(const QString &fileName)
{
    struct stat st
    {
    };
    // A name that stat() cannot look up, such as a file that does not exist yet, returns false and
    // is left for the open to judge.
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace

// The comparisons are case-sensitive and include the dot, so they depend on the form
// FileNames::extension() returns. Whatever matches none of them is written as plain text.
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

QString PlaylistWriter::ColorToHtml(QRgb color)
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
    // A QRgb carries alpha in its top byte, the table does not: opaque red, 0xFFFF0000, matches
    // "Red" only once it is masked to 0xFF0000.
    const QRgb rgb = color & 0xFFFFFF;
    for (const Named &n : kNames)
        if (n.rgb == rgb)
            return QLatin1String(n.name);
    // Padding to six digits keeps the leading zeros: 0x00000A becomes "#00000A".
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QString PlaylistWriter::htmlEscaped(const QString &text)
{
    // &, <, > and " as QString::toHtmlEscaped does; everything outside ASCII as a numeric
    // reference, so the page needs no charset declaration to show the names right.
    const QString escaped = text.toHtmlEscaped();
    QString out;
    out.reserve(escaped.size());
    // Escaping came first, otherwise the "&" of these references would be escaped too. Going by
    // UCS-4 turns a surrogate pair into one reference: U+00E9 gives "&#233;", U+1F600 gives
    // "&#128512;".
    for (const char32_t c : QStringView(escaped).toUcs4()) {
        if (c < 0x80)
            out += QChar(char16_t(c));
        else
            out += QStringLiteral("&#%1;").arg(uint(c));
    }
    return out;
}

// What the file work tells the thread that called write(), and asks of it.
class PlaylistWriter::Progress
{
public:
    virtual ~Progress() = default;
    // Called on the thread that runs writeEntries(), which may not be the one that owns the gauge;
    // each implementation has to bring the value across.
    virtual void setPercent(int percent) = 0;
    // The play time of a file the work could not load cleanly, read by an analyser that asks
    // the read-error question.
    virtual quint32 askedPlayTime(const QString &fileName) = 0;
};

namespace {

quint32 playTimeOf(const TMPEGAudio &analyser)
{
    return analyser.LastResult() == 0 && analyser.IsValid() ? analyser.Duration() : 0;
}

} // namespace

// Must run on the thread that called write(), since this analyser is given the prompts and the
// pump. The analyser in writeEntries() has neither.
quint32 PlaylistWriter::readPlayTimeHere(const QString &fileName) const
{
    TMPEGAudio analyser(m_prompts, m_pump);
    analyser.SetFileName(fileName);
    return playTimeOf(analyser);
}

// With a pump, the worker reads the entries and the settings while events run on this thread.
// Nothing run there may change or free them until this returns.
PlaylistWriter::Result PlaylistWriter::write(const QString &fileName,
                                             std::span<const SongEntry> entries)
{
    m_error.clear();
    if (isOtherThanRegularFile(fileName)) {
        m_error = QStringLiteral("not a regular file");
        return Result::NotRegularFile;
    }
    // In a folder where no temporary file can be made, an existing writable file is written in
    // place; everywhere else the previous file stays until the new one is complete.
    WholeFileWriter file(fileName);
    if (!file.open()) {
        m_error = file.errorString();
        return Result::OpenFailed;
    }
    if (m_gauge) {
        m_gauge->setPercent(0);
        m_gauge->showGauge();
    }
    const Result result =
        m_pump ? writeBeside(file, fileName, entries) : writeHere(file, fileName, entries);
    if (m_gauge)
        m_gauge->hideGauge();
    return result;
}

PlaylistWriter::Result PlaylistWriter::writeHere(WholeFileWriter &file, const QString &fileName,
                                                 std::span<const SongEntry> entries)
{
    class Here : public Progress
    {
    public:
        explicit Here(const PlaylistWriter &writer) : m_writer(writer) {}
        void setPercent(int percent) override
        {
            if (m_writer.m_gauge && percent != m_shown)
                m_writer.m_gauge->setPercent(percent);
            m_shown = percent;
        }
        quint32 askedPlayTime(const QString &fileName) override
        {
            return m_writer.readPlayTimeHere(fileName);
        }

    private:
        const PlaylistWriter &m_writer;
        // Starts at 0 because write() has already set the gauge to 0.
        int m_shown = 0;
    } progress(*this);
    return writeEntries(file, fileName, entries, progress);
}

PlaylistWriter::Result PlaylistWriter::writeBeside(WholeFileWriter &file, const QString &fileName,
                                                   std::span<const SongEntry> entries)
{
    // The work runs on a thread of its own; this one moves the gauge, runs the pump and asks
    // the read-error questions, in list order, while it waits.
    class Beside : public Progress
    {
    public:
        void setPercent(int percent) override
        {
            // Relaxed order is enough: no other data is published through this number, and the
            // waiting thread only wants the latest value.
            m_percent.store(percent, std::memory_order_relaxed);
        }
        // Runs on the worker and blocks it until the calling thread has answered, so there is at
        // most one question at a time. wait() releases the mutex, which lets the other side read
        // the question and store the answer.
        quint32 askedPlayTime(const QString &fileName) override
        {
            std::unique_lock lock(m_mutex);
            m_question = fileName;
            m_asking = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_asking; });
            return m_answer;
        }

        std::atomic<int> m_percent{0};
        // Guards the two flags, the question and the answer; the percentage is atomic and needs no
        // lock.
        std::mutex m_mutex;
        std::condition_variable m_changed;
        bool m_asking = false;
        bool m_done = false;
        QString m_question;
        quint32 m_answer = 0;
    } progress;

    // The worker sets result and failure, and this thread reads them only after join(), so they
    // need no lock.
    Result result = Result::WriteFailed;
    std::exception_ptr failure;
    std::thread worker([&] {
        // An exception leaving a thread's function would end the program, so it is carried over to
        // the calling thread.
        try {
            result = writeEntries(file, fileName, entries, progress);
        } catch (...) {
            failure = std::current_exception(); // thrown again here, as without the thread
        }
        const std::lock_guard lock(progress.m_mutex);
        // Stands after the try block so that it is also reached after an exception; without it the
        // loop below would never end.
        progress.m_done = true;
        progress.m_changed.notify_all();
    });
    int shown = 0;
    for (;;) {
        QString question;
        {
            std::unique_lock lock(progress.m_mutex);
            // Wakes at once for a question or the end, otherwise after 5 ms, so that the gauge and
            // the pump keep getting their turn during a long load.
            progress.m_changed.wait_for(lock, std::chrono::milliseconds(5),
                                        [&] { return progress.m_done || progress.m_asking; });
            if (progress.m_done)
                break;
            if (progress.m_asking)
                question = progress.m_question;
        }
        const int percent = progress.m_percent.load(std::memory_order_relaxed);
        if (m_gauge && percent != shown)
            m_gauge->setPercent(percent);
        shown = percent;
        // Null means nothing was asked: a name that is asked about has passed isFile() and so is
        // not null. The mutex is free here, so the question can stay open for long without holding
        // it.
        if (!question.isNull()) {
            const quint32 answer = readPlayTimeHere(question);
            const std::lock_guard lock(progress.m_mutex);
            // The answer is stored before the flag is cleared, under the same lock, so the worker
            // cannot wake to an old value.
            progress.m_answer = answer;
            progress.m_asking = false;
            progress.m_changed.notify_all();
        }
        m_pump->pump();
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    // The worker may have raised the percentage after the last round and before it was done, so
    // the final value is shown here.
    const int percent = progress.m_percent.load(std::memory_order_relaxed);
    if (m_gauge && percent != shown)
        m_gauge->setPercent(percent);
    return result;
}

// May run on the worker thread, so it must not use the gauge, the pump or the prompts directly;
// m_prompts is only tested for null.
PlaylistWriter::Result PlaylistWriter::writeEntries(WholeFileWriter &file, const QString &fileName,
                                                    std::span<const SongEntry> entries,
                                                    Progress &progress)
{
    LineSink out(file);
    const HtmlOptions &h = m_html;
    // Line breaks go first, then escaping. The result serves the page title, the caption and the
    // header row alike.
    const QString title = htmlEscaped(oneLine(h.title));
    const QString rowStart =
        QStringLiteral("    <tr align=%1 valign=%2 bgcolor=\"")
            .arg(QLatin1String(alignText(h.tableAlign)), QLatin1String(valignText(h.tableVAlign)));
    // The cell goes in as it stands, so it must already be escaped.
    const auto htmlRow = [&](QRgb back, QRgb text, const QString &cell) {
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
            // Keeps the heading tag between h1 and h5: 0 becomes 1, 9 becomes 5.
            const int k = qBound(1, h.captionSize, 5);
            out.line(
                QStringLiteral("<div align=%1>").arg(QLatin1String(alignText(h.captionAlign))));
            // The title is put in last, so a "%1" inside it is not taken for a place marker.
            out.line(QStringLiteral("  <h%1>%2</h%1>").arg(k).arg(title));
            out.line(QStringLiteral("</div>"));
        }
        out.line(QStringLiteral("<div align=center>"));
        // The last "%" has no digit after it and stays as text: a width of 90 gives width="90%".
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
    // Only M3U lines carry a play time. Without an analyser they get the length 0, and no song has
    // to be loaded.
    if (m_format == Format::M3U && m_playTimes)
        analyser = std::make_unique<TMPEGAudio>();

    // The playlist's own folder, for relative names.
    const QString below = QDir::cleanPath(QFileInfo(fileName).absolutePath()) + QLatin1Char('/');
    // With the playlist in /music, "/music/x/y.mp3" becomes "x/y.mp3", while "/other/z.mp3" stays
    // as given. The slash that ends the folder name keeps "/music2" from matching.
    const auto written = [&](const QString &song) {
        if (!m_relativeNames)
            return song;
        const QString clean = FileNames::isCleanAbsolute(song)
                                  ? song
                                  : QDir::cleanPath(QFileInfo(song).absoluteFilePath());
        return clean.startsWith(below) ? clean.mid(below.size()) : song;
    };

    const qsizetype n = qsizetype(entries.size());
    // Stops at the first failed flush; the flush after the footer then reports that failure.
    for (qsizetype i = 0; i < n && !out.failed(); ++i) {
        const SongEntry &e = entries[std::size_t(i)];
        if (!QFileInfo(e.fileName).isFile())
            continue;
        // Measured against n - 1 so that the last entry is the full mark: three entries give 0, 1
        // and 2 of 2.
        progress.setPercent(ProgressGauge::percentOf(i, n - 1));
        const QString name = oneLine(e.songName);
        switch (m_format) {
        case Format::M3U: {
            QString fileLine = oneLine(written(e.fileName));
            // Other players take any line that begins with "#" for a comment.
            if (fileLine.startsWith(QLatin1Char('#')))
                fileLine.prepend(QStringLiteral("./"));
            QString seconds = QStringLiteral("0");
            if (analyser) {
                // A failed load goes through progress only when there are prompts, and then may
                // hold this thread until the user has answered. Without prompts playTimeOf() turns
                // it into 0.
                analyser->SetFileName(e.fileName);
                // A file it could not load cleanly is read again where the question can be
                // asked; a file that cannot be loaded counts as 0.
                const quint32 time = analyser->LastResult() != 0 && m_prompts
                                         ? progress.askedPlayTime(e.fileName)
                                         : playTimeOf(*analyser);
                // At least three digits: 45 gives "045", 0 gives "000", 215 stays.
                seconds = QStringLiteral("%1").arg(time, 3, 10, QLatin1Char('0'));
            }
            // The title line must come before its file line, since the reader keeps a title for
            // the next song. Commas in the name do no harm, as the reader cuts at the first one,
            // after the number.
            out.line(QStringLiteral("#EXTINF:") + seconds + QLatin1Char(',') + name);
            out.line(fileLine);
            break;
        }
        case Format::PLS:
            // Both lines carry the same number, counted from 1 by place in the list, because the
            // reader pairs them by it.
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
    // Also false when an earlier chunk failed, so this one test covers the whole output.
    if (!out.flush()) {
        m_error = file.errorString();
        file.cancel();
        return Result::WriteFailed;
    }
    if (isOtherThanRegularFile(fileName)) {
        // Swapped in while the file was being written: it cannot be put in place.
        m_error = QStringLiteral("not a regular file");
        file.cancel();
        return Result::CommitFailed;
    }
    if (!file.commit()) {
        m_error = file.errorString();
        // A commit can still fail at writing data, so failure() decides between a failed write and
        // a file that could not be put in place.
        return file.failure() == WholeFileWriter::Failure::Write ? Result::WriteFailed
                                                                 : Result::CommitFailed;
    }
    return Result::Written;
}
