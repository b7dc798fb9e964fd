/*
 * Collects the lines of a tree file as templates with their raw strings beside them, and renders
 * them to bytes only in Text(). Rendering waits because plain or escaped form holds for the whole
 * file, and one late string can still change it. AddLine keeps that decision in two flags that are
 * never reset, so a writer serves one file. AddRoot must come first, and entries must follow depth
 * first: folders of one level share a variable, so a child belongs to the folder last written one
 * level up.
 */
#include "LinkTreeWriter.h"

#include "LinkTreeReader.h"

namespace {

QString Indent(int level)
{
    // For looks only: the reader skips leading blanks and takes the nesting from the variable
    // names.
    return QString(3 * level, QLatin1Char(' '));
}

void AppendUnicodeEscape(QString &out, char16_t unit)
{
    out += QLatin1String("\\u");
    // Padded to four digits, so "<" gives 003C. Only the digits are upper-cased, as the reader
    // does not accept "\U".
    out += QStringLiteral("%1").arg(unsigned(unit), 4, 16, QLatin1Char('0')).toUpper();
}

// Whether a plain file (strings from quote to quote, no escapes) can hold the text safely.
bool PlainSafe(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'"':
        case u'\r':
        case u'\n':
        case 0x2028:
        case 0x2029:
            return false;
        case u'<':
            // mid() past the end gives an empty string, so a "<" at the very end passes.
            if (text.mid(i + 1, 1) == u"/" || QStringView(text).sliced(i).startsWith(u"<!--"))
                return false;
            break;
        default:
            // A complete pair is stepped over as one, or its low half would be taken for a lone
            // one next.
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                return false;
        }
    }
    return true;
}

} // namespace

void TLinkTreeWriter::AddRoot(const QString &name, const QString &url)
{
    AddLine(QStringLiteral("foldersTree = gFld(%1,%2)"), {name, url});
}

void TLinkTreeWriter::AddFolder(int level, const QString &name, const QString &url)
{
    // The last two arguments put %1 and %2 back for Text() to fill: level 2 yields "aux2 =
    // insFld(aux1, gFld(%1,%2))" after six blanks.
    AddLine(Indent(level) + QStringLiteral("aux%1 = insFld(%2, gFld(%3,%4))")
                                .arg(QString::number(level), ParentVariable(level),
                                     QStringLiteral("%1"), QStringLiteral("%2")),
            {name, url});
}

void TLinkTreeWriter::AddLink(int level, TLocationType location, const QString &name,
                              const QString &url, bool urlInFileForm)
{
    AddLine(Indent(level) + QStringLiteral("insDoc(%1,gLnk(%2,%3,%4))")
                                .arg(ParentVariable(level), QString::number(int(location)),
                                     QStringLiteral("%1"), QStringLiteral("%2")),
            {name, urlInFileForm ? url : WrittenUrl(url)});
}

QString TLinkTreeWriter::Quote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'<':
            // A page may paste the file into a <script> block, where "</script" would end the
            // script and "<!--" change how the browser finds its end.
            if (text.mid(i + 1, 1) == u"/") {
                out += QLatin1String("<\\/");
                // The slash is already written, so it is skipped here.
                ++i;
            } else if (QStringView(text).sliced(i).startsWith(u"<!--")) {
                AppendUnicodeEscape(out, c.unicode());
            } else {
                out += c;
            }
            break;
        case 0x2028: // line terminators inside JavaScript strings for older engines
        case 0x2029:
            AppendUnicodeEscape(out, c.unicode());
            break;
        default:
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            } else if (c.isSurrogate()) {
                // A lone half of a pair has no UTF-8 form; keep it as JavaScript would.
                AppendUnicodeEscape(out, c.unicode());
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString TLinkTreeWriter::WrittenUrl(const QString &url)
{
    static const QString prefix = QStringLiteral("http://");
    const qsizetype at = url.indexOf(prefix);
    return at < 0 ? url : url.mid(at + prefix.size());
}

QString TLinkTreeWriter::ParentVariable(int level)
{
    return level <= 1 ? QStringLiteral("foldersTree") : QStringLiteral("aux%1").arg(level - 1);
}

void TLinkTreeWriter::AddLine(const QString &format, const QStringList &strings)
{
    for (const QString &text : strings) {
        // Every escape lengthens the text, so comparing sizes is enough: a\b has 3 characters and
        // quotes to 6, not 5.
        if (!FNeedsEscapes && Quote(text).size() != text.size() + 2)
            FNeedsEscapes = true;
        if (!FPlainUnsafe && !PlainSafe(text))
            FPlainUnsafe = true;
    }
    FLines.append({format, strings});
}

QByteArray TLinkTreeWriter::Text() const
{
    // A lone backslash needs escapes yet is not unsafe in a plain file, so there preferPlain
    // decides.
    const bool escaped = FNeedsEscapes && (!FPreferPlain || FPlainUnsafe);
    QByteArray out;
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        // Strings go in by position, in one pass: a %1 inside a name stays as it is.
        const TLine &line = FLines.at(i);
        QString text;
        qsizetype last = 0;
        for (qsizetype at = line.Format.indexOf(u'%'); at >= 0;
             at = line.Format.indexOf(u'%', last)) {
            text += QStringView(line.Format).sliced(last, at - last);
            // The digit after % is the string's 1-based position. Formats may therefore hold no
            // other % and at most nine strings.
            const int index = line.Format.at(at + 1).digitValue() - 1;
            const QString &string = line.Strings.at(index);
            text += escaped ? Quote(string) : u'"' + string + u'"';
            last = at + 2;
        }
        text += QStringView(line.Format).sliced(last);
        out += text.toUtf8();
        out += "\r\n";
        // The reader looks for the marker only on the line directly after the root.
        if (i == 0 && escaped) {
            out += TLinkTreeReader::EscapedMarker.toUtf8();
            out += "\r\n";
        }
    }
    return out;
}
