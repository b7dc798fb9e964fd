// vplinq-mpeginfo [--json] FILE...
// Prints what the analyser finds in each MPEG audio file. Never asks anything: a file that
// cannot be analysed is answered with Ignore. Exits 1 when any file is not valid.

#include "mpeg/MPEGAudio.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <utility>
#include <variant>
#include <vector>

namespace {

using Value = std::variant<QString, qint64, bool>;
using Fields = std::vector<std::pair<const char *, Value>>;

Fields fieldsOf(const TMPEGAudio &mpeg)
{
    return {
        {"Header", mpeg.Header()},
        {"Title", mpeg.Title()},
        {"Artist", mpeg.Artist()},
        {"Album", mpeg.Album()},
        {"Year", mpeg.Year()},
        {"Comment", mpeg.Comment()},
        {"Genre", qint64(mpeg.Genre())},
        {"Track", qint64(mpeg.Track())},
        {"Duration", qint64(mpeg.Duration())},
        {"FileLength", mpeg.FileLength()},
        {"Version", qint64(mpeg.Version())},
        {"Layer", qint64(mpeg.Layer())},
        {"SampleRate", qint64(mpeg.SampleRate())},
        {"BitRate", qint64(mpeg.BitRate())},
        {"Mode", qint64(mpeg.Mode())},
        {"Copyright", mpeg.Copyright()},
        {"Original", mpeg.Original()},
        {"ErrorProt", mpeg.ErrorProt()},
        {"Padding", qint64(mpeg.Padding() ? 1 : 0)},
        {"FrameLength", qint64(mpeg.FrameLength())},
        {"FileName", mpeg.FileName()},
        {"FileDate", mpeg.FileDate()},
        {"VolumeLabel", mpeg.VolumeLabel()},
        {"UnknownArtist", mpeg.UnknownArtist()},
        {"UnknownTitle", mpeg.UnknownTitle()},
        {"OnReadError", QStringLiteral("Ignore")},
        {"FirstFramePos", mpeg.FirstFramePos()},
        {"VersionText", mpeg.VersionText()},
        {"LayerText", mpeg.LayerText()},
        {"ModeText", mpeg.ModeText()},
        {"GenreText", mpeg.GenreText()},
        {"HasTag", mpeg.HasTag()},
        {"IsValid", mpeg.IsValid()},
        {"Result", qint64(mpeg.LastResult())},
        {"AttemptResult", qint64(mpeg.AttemptResult())},
    };
}

QString jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Tag bytes can hold control characters; a text line shows them escaped so one field stays
// on one line.
QString plainText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c == '\\')
            out += c == '\\' ? QStringLiteral("\\\\")
                             : QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString render(const Value &value, bool json)
{
    if (const auto *text = std::get_if<QString>(&value))
        return json ? jsonString(*text) : plainText(*text);
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    return QString::number(std::get<qint64>(value));
}

void print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    bool json = false;
    if (!files.isEmpty() && files.first() == QLatin1String("--json")) {
        json = true;
        files.removeFirst();
    }
    if (!files.isEmpty() && files.first() == QLatin1String("--"))
        files.removeFirst();
    if (files.isEmpty()) {
        std::fputs("usage: vplinq-mpeginfo [--json] FILE...\n", stderr);
        return 2;
    }

    bool allValid = true;
    TMPEGAudio mpeg; // no prompts: every read error is answered with Ignore
    for (qsizetype i = 0; i < files.size(); ++i) {
        mpeg.SetFileName(files.at(i));
        allValid = allValid && mpeg.IsValid();
        QString out;
        if (json) {
            QStringList members;
            for (const auto &[key, value] : fieldsOf(mpeg))
                members << jsonString(QLatin1String(key)) + QLatin1String(": ") +
                               render(value, true);
            out = QLatin1Char('{') + members.join(QLatin1String(", ")) + QLatin1String("}\n");
        } else {
            if (i > 0)
                out += QLatin1Char('\n');
            for (const auto &[key, value] : fieldsOf(mpeg))
                out += QLatin1String(key) + QLatin1String(": ") + render(value, false) +
                       QLatin1Char('\n');
        }
        print(out);
    }
    std::fflush(stdout);
    return allValid ? 0 : 1;
}
