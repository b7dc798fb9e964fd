#include "LinkTreeReader.h"

#include <QStringDecoder>

#include <optional>

namespace {

// A cursor over one line with the few tokens the tree file is made of.
class TLineScanner
{
public:
    // plain: strings hold no escapes at all; they run from their quote to the next one.
    TLineScanner(QStringView line, bool plain) : FLine(line), FPlain(plain) {}

    void SkipSpace()
    {
        while (FPos < FLine.size() && (FLine[FPos] == u' ' || FLine[FPos] == u'\t'))
            ++FPos;
    }

    // The word or punctuation, after optional blanks.
    bool Take(QStringView token)
    {
        SkipSpace();
        if (!FLine.sliced(FPos).startsWith(token))
            return false;
        FPos += token.size();
        return true;
    }

    // A run of decimal digits that fits an int; a number directly followed by a letter is none.
    std::optional<int> Number(bool skipSpace = true)
    {
        if (skipSpace)
            SkipSpace();
        const qsizetype start = FPos;
        while (FPos < FLine.size() && FLine[FPos] >= u'0' && FLine[FPos] <= u'9')
            ++FPos;
        if (FPos == start || IsIdentifierChar())
            return std::nullopt;
        bool ok = false;
        const int value = FLine.sliced(start, FPos - start).toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }

    // An optional "var" keyword in front of a declaration.
    void SkipVar()
    {
        SkipSpace();
        if (FLine.sliced(FPos).startsWith(u"var") && FPos + 3 < FLine.size() &&
            (FLine[FPos + 3] == u' ' || FLine[FPos + 3] == u'\t'))
            FPos += 3;
    }

    // "foldersTree" (level 0) or "aux" with a level.
    std::optional<int> Reference()
    {
        SkipSpace();
        if (Take(u"foldersTree"))
            return IsIdentifierChar() ? std::nullopt : std::optional<int>(0);
        if (Take(u"aux"))
            return Number(false);
        return std::nullopt;
    }

    // A double-quoted string: unescaped (\\, \", \n, \r, \uXXXX, \' and \/) unless plain,
    // when it is taken as it stands up to the next quote.
    std::optional<QString> String()
    {
        SkipSpace();
        if (FPos >= FLine.size() || FLine[FPos] != u'"')
            return std::nullopt;
        const qsizetype start = ++FPos;
        if (!FPlain)
            return Unescaped();
        const qsizetype close = FLine.indexOf(u'"', start);
        if (close < 0)
            return std::nullopt;
        FPos = close + 1;
        return FLine.sliced(start, close - start).toString();
    }

    // The end of the statement: an optional ";", then nothing but blanks or a "//" comment.
    bool AtEnd()
    {
        SkipSpace();
        if (FPos < FLine.size() && FLine[FPos] == u';')
            ++FPos;
        SkipSpace();
        return FPos == FLine.size() || FLine.sliced(FPos).startsWith(u"//");
    }

private:
    // The rest of an escaped string up to its closing quote; none on an escape the writer never
    // writes or without a closing quote.
    std::optional<QString> Unescaped()
    {
        QString out;
        while (FPos < FLine.size()) {
            const QChar c = FLine[FPos++];
            if (c == u'"')
                return out;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (FPos >= FLine.size())
                return std::nullopt;
            const QChar e = FLine[FPos++];
            switch (e.unicode()) {
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u'\\':
            case u'"':
            case u'\'':
            case u'/':
                out += e;
                break;
            case u'u':
                if (const auto unit = Hex4()) {
                    out += QChar(*unit);
                    break;
                }
                return std::nullopt;
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    bool IsIdentifierChar() const
    {
        if (FPos >= FLine.size())
            return false;
        const QChar c = FLine[FPos];
        return c.isLetterOrNumber() || c == u'_' || c == u'$';
    }

    std::optional<char16_t> Hex4()
    {
        if (FPos + 4 > FLine.size())
            return std::nullopt;
        char16_t value = 0;
        for (qsizetype i = FPos; i < FPos + 4; ++i) {
            const char16_t c = FLine[i].unicode();
            int digit = -1;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            if (digit < 0)
                return std::nullopt;
            value = char16_t(value * 16 + digit);
        }
        FPos += 4;
        return value;
    }

    QStringView FLine;
    bool FPlain;
    qsizetype FPos = 0;
};

std::optional<TLinkTreeReader::TEntry> ParseRoot(QStringView line, bool plain)
{
    TLineScanner s(line, plain);
    TLinkTreeReader::TEntry entry;
    entry.Form = TLinkTreeReader::TEntry::TForm::Root;
    s.SkipVar();
    if (!s.Take(u"foldersTree") || !s.Take(u"=") || !s.Take(u"gFld") || !s.Take(u"("))
        return std::nullopt;
    const auto name = s.String();
    if (!name || !s.Take(u","))
        return std::nullopt;
    const auto url = s.String();
    if (!url || !s.Take(u")") || !s.AtEnd())
        return std::nullopt;
    entry.Name = *name;
    entry.Url = *url;
    return entry;
}

std::optional<TLinkTreeReader::TEntry> ParseFolder(QStringView line, bool plain)
{
    TLineScanner s(line, plain);
    TLinkTreeReader::TEntry entry;
    entry.Form = TLinkTreeReader::TEntry::TForm::Folder;
    s.SkipVar();
    if (!s.Take(u"aux"))
        return std::nullopt;
    const auto level = s.Number(false);
    if (!level || !s.Take(u"=") || !s.Take(u"insFld") || !s.Take(u"("))
        return std::nullopt;
    const auto parent = s.Reference();
    if (!parent || !s.Take(u",") || !s.Take(u"gFld") || !s.Take(u"("))
        return std::nullopt;
    const auto name = s.String();
    if (!name || !s.Take(u","))
        return std::nullopt;
    const auto url = s.String();
    if (!url || !s.Take(u")") || !s.Take(u")") || !s.AtEnd())
        return std::nullopt;
    entry.Level = *level;
    entry.ParentLevel = *parent;
    entry.Name = *name;
    entry.Url = *url;
    return entry;
}

std::optional<TLinkTreeReader::TEntry> ParseLink(QStringView line, bool plain)
{
    TLineScanner s(line, plain);
    TLinkTreeReader::TEntry entry;
    entry.Form = TLinkTreeReader::TEntry::TForm::Link;
    if (!s.Take(u"insDoc") || !s.Take(u"("))
        return std::nullopt;
    const auto parent = s.Reference();
    if (!parent || !s.Take(u",") || !s.Take(u"gLnk") || !s.Take(u"("))
        return std::nullopt;
    const auto location = s.Number();
    if (!location || *location > int(TLocationType::TOFRAME) || !s.Take(u","))
        return std::nullopt;
    const auto name = s.String();
    if (!name || !s.Take(u","))
        return std::nullopt;
    const auto url = s.String();
    if (!url || !s.Take(u")") || !s.Take(u")") || !s.AtEnd())
        return std::nullopt;
    entry.Level = *parent;
    entry.Location = TLocationType(*location);
    entry.Name = *name;
    entry.Url = *url;
    return entry;
}

bool IsBlank(QStringView line)
{
    for (const QChar c : line)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

bool IsIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$';
}

bool IsIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Whether the line calls gFld, insFld or insDoc outside strings and comments. No other line adds
// to the tree, also when it uses the tree's words ("foldersTree.treeID = ...", "aux1.xID = ..."),
// and hand-written files hold such lines, notes and comments.
bool HoldsTreeCall(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c == u'"' || c == u'\'') {
            for (++i; i < line.size() && line[i] != c; ++i)
                if (line[i] == u'\\')
                    ++i;
            ++i;
        } else if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'/') {
            return false;
        } else if (IsIdentifierStart(c)) {
            const qsizetype start = i;
            while (i < line.size() && IsIdentifierPart(line[i]))
                ++i;
            const QStringView word = line.sliced(start, i - start);
            if (word != u"gFld" && word != u"insFld" && word != u"insDoc")
                continue;
            qsizetype next = i;
            while (next < line.size() && (line[next] == u' ' || line[next] == u'\t'))
                ++next;
            if (next < line.size() && line[next] == u'(')
                return true;
        } else {
            ++i;
        }
    }
    return false;
}

} // namespace

const QString TLinkTreeReader::EscapedMarker =
    QStringLiteral("// Linkarbor: the strings below use JavaScript escapes");

namespace {

// The lines of a text; CR LF, LF and CR all end a line.
class TLines
{
public:
    explicit TLines(QStringView text) : FRest(text) {}

    bool Next(QStringView &line)
    {
        if (FRest.isEmpty())
            return false;
        qsizetype end = 0;
        while (end < FRest.size() && FRest[end] != u'\r' && FRest[end] != u'\n')
            ++end;
        line = FRest.first(end);
        qsizetype next = end;
        if (next < FRest.size())
            next +=
                (FRest[end] == u'\r' && end + 1 < FRest.size() && FRest[end + 1] == u'\n') ? 2 : 1;
        FRest = FRest.sliced(next);
        ++FNumber;
        return true;
    }

    int Number() const { return FNumber; }

private:
    QStringView FRest;
    int FNumber = 0;
};

} // namespace

bool TLinkTreeReader::Read(const QByteArray &bytes, qsizetype maxEntries)
{
    FEntries.clear();
    FEscaped = false;
    FError.clear();
    FErrorLine = 0;

    const QString text = Decode(bytes);
    TLines lines(text);
    QStringView line;
    while (lines.Next(line) && IsBlank(line)) {
    }
    if (lines.Number() == 0 || IsBlank(line))
        return true;
    const QStringView rootLine = line;
    const int rootNumber = lines.Number();
    QStringView next;
    const bool more = lines.Next(next);
    FEscaped = more && next.trimmed() == EscapedMarker;

    auto root = ParseRoot(rootLine, !FEscaped);
    if (!root && !FEscaped)
        root = ParseRoot(rootLine, false);
    if (!root)
        return Fail(rootNumber, tr("Invalid file format"));
    root->Line = rootNumber;
    FEntries.append(*root);
    if (!more)
        return true;

    bool pending = !FEscaped; // the line after the root is an entry unless it is the marker
    for (;;) {
        if (!pending && !lines.Next(next))
            break;
        pending = false;
        if (IsBlank(next) || !HoldsTreeCall(next))
            continue;
        if (FEntries.size() >= maxEntries)
            return Fail(lines.Number(),
                        tr("The tree file holds more than %1 entries").arg(maxEntries));
        // A file that does not say it is escaped is read as it stands; a line that reads only
        // with escapes comes from a build that escaped without saying so.
        std::optional<TEntry> entry;
        for (const bool plain : {true, false}) {
            if (plain && FEscaped)
                continue;
            if (!entry)
                entry = ParseFolder(next, plain);
            if (!entry)
                entry = ParseLink(next, plain);
        }
        if (!entry)
            return Fail(lines.Number(), tr("Line %1 is not a tree entry").arg(lines.Number()));
        entry->Line = lines.Number();
        FEntries.append(std::move(*entry));
    }
    return true;
}

QString TLinkTreeReader::Decode(const QByteArray &bytes)
{
    QByteArrayView body(bytes);
    // A UTF-16 file says so with its byte-order mark.
    if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(body.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                         : QStringDecoder::Utf16BE);
        return utf16(body.sliced(2));
    }
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    // Line by line: a valid UTF-8 line is UTF-8, any other Windows-1252, so one stray byte of an
    // old editor costs only its own line the UTF-8 reading.
    const auto decodeLine = [](QByteArrayView line) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(line);
        if (!utf8.hasError())
            return text;
        QStringDecoder cp1252("windows-1252");
        return cp1252.isValid() ? QString(cp1252(line)) : QString::fromLatin1(line);
    };
    QString text;
    text.reserve(body.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        if (c == '\r' || c == '\n') {
            text += decodeLine(body.sliced(start, i - start));
            text += QLatin1Char(c);
            start = i + 1;
        }
    }
    text += decodeLine(body.sliced(start));
    return text;
}

bool TLinkTreeReader::Fail(int line, const QString &error)
{
    FErrorLine = line;
    FError = error;
    return false;
}
