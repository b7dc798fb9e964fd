/*
 * Builds the text of a JavaScript tree file, one statement per call. The root has to be added
 * first and a folder before its contents, because each line names a variable that an earlier line
 * assigned: foldersTree for the root, auxN for the latest folder at level N. Names and URLs go
 * through Quote to become string literals, and AddLine gathers the finished lines in FText as
 * UTF-8.
 */
#include "linkarbor/LinkTreeWriter.h"

namespace {

QString Indent(int level)
{
    return QString(3 * level, QLatin1Char(' '));
}

void AppendUnicodeEscape(QString &out, char16_t unit)
{
    out += QLatin1String("\\u");
    out += QStringLiteral("%1").arg(unsigned(unit), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

void TLinkTreeWriter::AddRoot(const QString &name, const QString &url)
{
    AddLine(QStringLiteral("foldersTree = gFld(%1,%2)").arg(Quote(name), Quote(url)));
}

void TLinkTreeWriter::AddFolder(int level, const QString &name, const QString &url)
{
    // All values go into one arg call, which fills the places in a single pass, so a "%1" inside a
    // name stays as it is. Level 2 gives aux2 = insFld(aux1, ...), indented by six spaces.
    AddLine(QStringLiteral("%1aux%2 = insFld(%3, gFld(%4,%5))")
                .arg(Indent(level), QString::number(level), ParentVariable(level), Quote(name),
                     Quote(url)));
}

void TLinkTreeWriter::AddLink(int level, TLocationType location, const QString &name,
                              const QString &url)
{
    AddLine(QStringLiteral("%1insDoc(%2,gLnk(%3,%4,%5))")
                .arg(Indent(level), ParentVariable(level), QString::number(int(location)),
                     Quote(name), Quote(WrittenUrl(url))));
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
                // The slash is written here too, so the index moves past it.
                out += QLatin1String("<\\/");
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
    // Text without the prefix comes back unchanged.
    return at < 0 ? url : url.mid(at + prefix.size());
}

QString TLinkTreeWriter::ParentVariable(int level)
{
    // Level 1 hangs on the root, while level 3 hangs on aux2.
    return level <= 1 ? QStringLiteral("foldersTree") : QStringLiteral("aux%1").arg(level - 1);
}

void TLinkTreeWriter::AddLine(const QString &line)
{
    FText += line.toUtf8();
    FText += "\r\n";
}
