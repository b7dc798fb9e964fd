#pragma once

#include "songs/SongEntry.h"

#include <QRgb>
#include <QString>

#include <span>

class EventPump;
class ProgressGauge;
class Prompts;
class WholeFileWriter;

// Writes the available songs list as an extended M3U or PLS playlist, an HTML document or a text
// list of song names. Only entries whose file exists as a regular file at the time of writing are
// written; PLS keys still number them by list position. Files are UTF-8 with CR LF line ends and
// go through WholeFileWriter, so a failed write leaves the previous file as it was; only in a
// folder where no temporary file can be made is an existing file written in place (its new size
// reserved first). A name that is not a regular file (a device, a FIFO, also through a symbolic
// link) is never written or replaced.
//
// Given an event pump, the file work (checking and reading the songs, writing) runs on a thread of
// its own while write() waits on its caller's thread, moving the gauge, running the pump and
// asking the read-error questions there, in list order. The pump must deliver no user input
// meanwhile. Without a pump everything runs on the caller's thread.
class PlaylistWriter
{
public:
    enum class Format { M3U, PLS, Text, HTML };
    enum class Result {
        Written,
        OpenFailed,     // the file could not be created ("Write-Error")
        WriteFailed,    // writing failed part way (errorString() names it); old file kept
        CommitFailed,   // the file could not be put in place ("Save-Error"); old file kept
        NotRegularFile, // the name is a device, FIFO or folder (maybe through a link); untouched
    };

    struct HtmlOptions
    {
        enum class Align { Left, Center, Right };
        enum class VAlign { Top, Middle, Bottom };

        QString title = QStringLiteral("Playlist");
        bool showCaption = true;
        int captionSize = 1; // 1..5 for "H1".."H5"
        Align captionAlign = Align::Center;
        // Colours as RGB values (the alpha byte is not looked at): the writer needs no GUI
        // library.
        QRgb mainText = qRgb(255, 255, 255);
        QRgb mainBackground = qRgb(0, 0, 128); // navy
        QRgb tableText = qRgb(0, 255, 0);      // lime
        QRgb tableBackground = qRgb(0, 0, 0);
        QRgb headerText = qRgb(255, 255, 255);
        QRgb headerBackground = qRgb(0, 0, 0);
        bool showHeader = false;
        int border = 0;
        int width = 80; // per cent
        int cellspacing = 1;
        int cellpadding = 1;
        Align tableAlign = Align::Center;
        VAlign tableVAlign = VAlign::Middle;
    };

    // By the extension of the name, trimmed and in lower case: ".m3u", ".pls", ".htm"/".html";
    // anything else (".txt", none, other) is a text list.
    static Format formatFor(const QString &fileName);
    // The sixteen HTML 4.0 colour names where the colour is exactly one of them, else "#RRGGBB".
    static QString ColorToHtml(QRgb color);
    // &, <, > and " as character references: titles and song names come from outside files.
    // Every character outside ASCII becomes a numeric reference ("&#233;").
    static QString htmlEscaped(const QString &text);

    explicit PlaylistWriter(Format format) : m_format(format) {}

    void setHtmlOptions(const HtmlOptions &options) { m_html = options; }
    // M3U play times: with this on, every written song is loaded by an analyser of the run's own,
    // which asks its read-error question through prompts; without it every time is 0.
    void setPlayTimes(bool on, Prompts *prompts = nullptr, EventPump *pump = nullptr)
    {
        m_playTimes = on;
        m_prompts = prompts;
        m_pump = pump;
    }
    void setGauge(ProgressGauge *gauge) { m_gauge = gauge; }
    // M3U and PLS: songs at or below the playlist's folder are written relative to it, so the
    // folder can move with its playlist.
    void setRelativeNames(bool on) { m_relativeNames = on; }

    // Writes the entries (a copy the caller took: the analyser's question may run other
    // commands). An existing file is replaced only when everything was written.
    Result write(const QString &fileName, std::span<const SongEntry> entries);
    QString errorString() const { return m_error; }

private:
    class Progress;
    Result writeHere(WholeFileWriter &file, const QString &fileName,
                     std::span<const SongEntry> entries);
    Result writeBeside(WholeFileWriter &file, const QString &fileName,
                       std::span<const SongEntry> entries);
    Result writeEntries(WholeFileWriter &file, const QString &fileName,
                        std::span<const SongEntry> entries, Progress &progress);
    quint32 readPlayTimeHere(const QString &fileName) const;

    Format m_format;
    bool m_relativeNames = false;
    HtmlOptions m_html;
    bool m_playTimes = false;
    Prompts *m_prompts = nullptr;
    EventPump *m_pump = nullptr;
    ProgressGauge *m_gauge = nullptr;
    QString m_error;
};
