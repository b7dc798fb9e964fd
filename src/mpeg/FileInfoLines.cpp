/*
 * Turns the values held by an audio analyser into display texts. FileInfoLines::of() asks the
 * analyser for each value and adds units or Yes/No words, using megabytes() for the file size and
 * dateText() for the modification time. Nothing is kept between calls.
 */
#include "mpeg/FileInfoLines.h"

#include "mpeg/MPEGAudio.h"

namespace {

const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

} // namespace

QString FileInfoLines::megabytes(qint64 bytes, const QLocale &locale)
{
    // Adding half a divisor before dividing does the rounding. For 3981312 bytes, (79626240 +
    // 1048576) / 2097152 gives 38 tenths, shown as "3,8" with a decimal comma. 52428 bytes give 0
    // tenths and an empty text, 52429 bytes give ",1".
    constexpr qint64 kMiB = 1024 * 1024;
    if (bytes <= 0)
        return {};
    // Tenths of a MiB, rounded half up, in integers so that 0.25 MiB is ",3" on every machine.
    const qint64 tenths = (bytes * 20 + kMiB) / (2 * kMiB);
    if (tenths == 0)
        return {};
    QString text;
    // The whole part comes from the rounded tenths, so a carry is already included: 1000000 bytes
    // make 10 tenths and read "1".
    if (tenths >= 10)
        text = QString::number(tenths / 10);
    if (tenths % 10 != 0)
        text += locale.decimalPoint() + QString::number(tenths % 10);
    return text;
}

QString FileInfoLines::dateText(const QDateTime &when)
{
    if (!when.isValid())
        return {};
    // The pattern is fixed and uses the 24-hour clock, so five past two in the afternoon reads
    // 14:05:00 in any locale.
    return when.toString(QStringLiteral("dd.MM.yy hh:mm:ss"));
}

FileInfoLines FileInfoLines::of(const TMPEGAudio &audio, const QLocale &locale)
{
    FileInfoLines l;
    l.length = QString::number(audio.FileLength()) + QStringLiteral(" (") +
               megabytes(audio.FileLength(), locale) + QStringLiteral(" MB)");
    l.duration = audio.DurationTime().toString() + QStringLiteral(" (") +
                 QString::number(audio.Duration()) + QStringLiteral(" sec)");
    l.version = audio.VersionText();
    l.layer = audio.LayerText();
    l.sampleRate = QString::number(audio.SampleRate()) + QStringLiteral("Hz");
    // A bit rate of -1 marks a variable rate and must not be printed as a number.
    l.bitRate = audio.BitRate() == -1 ? QStringLiteral("VBR")
                                      : QString::number(audio.BitRate()) + QStringLiteral("kbps");
    l.mode = audio.ModeText();
    l.volume = audio.VolumeLabel();
    l.copyrighted = audio.CopyrightText(kYes, kNo);
    l.orginal = audio.OriginalText(kYes, kNo);
    l.errorProtection = audio.ErrorProtText(kYes, kNo);
    l.padding = audio.Padding() ? QStringLiteral("1") : QStringLiteral("0");
    l.modified = dateText(audio.FileDateTime());
    l.valied = audio.ValidText(kYes, kNo);
    l.firstValidHeader = QString::number(audio.FirstFramePos());
    l.frameSize = QString::number(audio.FrameLength());
    l.tagGroupCaption = audio.HasTag() ? QStringLiteral("ID3-Tag (tag is present):")
                                       : QStringLiteral("ID3-Tag (no tag present):");
    return l;
}
