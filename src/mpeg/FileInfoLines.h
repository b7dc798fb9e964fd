#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

class TMPEGAudio;

// The texts of the tag editor's "Fileinfos:" lines and its tag group caption, made from what an
// analyser holds. Numbers are plain decimal without digit grouping; only the megabyte figure
// follows the locale (its decimal separator).
struct FileInfoLines
{
    QString length;           // "3981312 (3,8 MB)"
    QString duration;         // "00:04:09 (249 sec)"
    QString version;          // "1.0"
    QString layer;            // "III"
    QString sampleRate;       // "44100Hz"
    QString bitRate;          // "128kbps", "VBR"
    QString mode;             // "Joint-Stereo"
    QString volume;           // the volume label
    QString copyrighted;      // "Yes" / "No"
    QString orginal;          // "Yes" / "No"
    QString errorProtection;  // "Yes" / "No"
    QString padding;          // "0" / "1"
    QString modified;         // "dd.mm.yy hh:nn:ss"; empty when no modification time is known
    QString valied;           // "Yes" / "No"
    QString firstValidHeader; // byte offset of the first frame header
    QString frameSize;        // bytes
    QString tagGroupCaption;  // "ID3-Tag (tag is present):" / "ID3-Tag (no tag present):"

    static FileInfoLines of(const TMPEGAudio &audio, const QLocale &locale = QLocale());

    // Bytes as mebibytes with at most one decimal, rounded half up; no digit before the
    // separator when the whole part is zero, no separator when the decimal is zero, and an empty
    // text below 0.05 ("3,8", ",3", "4", "").
    static QString megabytes(qint64 bytes, const QLocale &locale);
    // "dd.MM.yy hh:mm:ss" of a valid date; empty for none.
    static QString dateText(const QDateTime &when);
};
