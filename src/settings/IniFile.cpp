/*
 * Holds a settings file as a list of lines, each with its raw bytes, line end, decoded text and
 * kind. parse() builds the list for load() and setContents(). Reading a value and writing one both
 * go through find(), so a write replaces the line a read would take. Writes change only the list;
 * contents() joins the stored bytes again and save() puts them on disk. The encoding belongs to
 * the whole object, and writing a single character can change it.
 */
#include "settings/IniFile.h"

#include "base/WholeFileWriter.h"

#include "base/IntegerText.h"
#include "base/Windows1252.h"

#include <QFile>
#include <QStringDecoder>

#include <array>
#include <limits>

namespace {

// Counts UTF-16 units, not bytes. readString() makes the cut, so integers and Booleans are parsed
// from the cut text, while contains() looks at the whole value.
constexpr qsizetype kMaxText = 1023;

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. decode() converts only when its result becomes a QString, so hasError() must come
    // after that assignment.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

// "[name]" gives name; anything else nothing.
std::optional<QString> sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

} // namespace

IniFileError::IniFileError(const QString &fileName, const QString &reason)
    : std::runtime_error(
          QStringLiteral("Unable to write to %1: %2").arg(fileName, reason).toStdString()),
      m_fileName(fileName)
{
}

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) {}

bool IniFile::load()
{
    QFile file(m_fileName);
    if (m_fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        // Drops the lines of an earlier load, so a failed read leaves no old values in place.
        parse(QByteArray());
        return false;
    }
    parse(file.readAll());
    return true;
}

void IniFile::setContents(const QByteArray &bytes)
{
    parse(bytes);
}

void IniFile::parse(const QByteArray &all)
{
    m_lines.clear();
    m_bom.clear();
    QByteArray bytes = all;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = bytes.left(3);
        bytes.remove(0, 3);
    }
    // One invalid byte makes the whole file Windows-1252; the choice is not made per line.
    m_encoding = isValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1252;

    const qsizetype n = bytes.size();
    qsizetype start = 0;
    // i runs one past the last byte so that a last line without a line end is stored too:
    // "a\r\n\nb" gives "a" with CR LF, an empty line with LF, and "b" with no line end.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        QByteArray lineBytes = bytes.mid(start, i - start);
        QByteArray eol;
        if (i < n) {
            const bool crlf = bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n';
            eol = crlf ? QByteArray("\r\n") : QByteArray(1, bytes[i]);
            if (crlf)
                ++i;
        } else if (lineBytes.isEmpty()) {
            break; // nothing after the last line end
        }
        QString text = m_encoding == Encoding::Utf8 ? QString::fromUtf8(lineBytes)
                                                    : Windows1252::decode(lineBytes);
        m_lines.push_back(makeLine(std::move(lineBytes), std::move(eol), std::move(text)));
        start = i + 1;
    }
}

// The section test comes first, so "[a=b]" is a section, not a key. There is no comment syntax:
// ";x=1" is a key named ";x".
IniFile::Line IniFile::makeLine(QByteArray bytes, QByteArray eol, QString text)
{
    Line line{std::move(bytes), std::move(eol), std::move(text), Line::Kind::Other, QString()};
    if (auto name = sectionName(line.text)) {
        line.kind = Line::Kind::Section;
        line.name = *name;
    } else if (const qsizetype eq = line.text.indexOf(u'='); eq >= 0) {
        line.kind = Line::Kind::Key;
        line.name = line.text.left(eq).trimmed();
    }
    return line;
}

QByteArray IniFile::contents() const
{
    QByteArray out = m_bom;
    for (const Line &line : m_lines) {
        out += line.bytes;
        out += line.eol;
    }
    return out;
}

std::vector<IniFile::Section> IniFile::sections() const
{
    std::vector<Section> out;
    for (const Line &line : m_lines) {
        if (line.kind == Line::Kind::Section)
            out.push_back(Section{line.name, {}});
        else if (!out.empty())
            out.back().lines.append(line.text);
    }
    return out;
}

// Returns the first matching section that holds the key, else the first matching section with key
// unset, else nothing. With two [a] sections and the key only in the second, the first is set
// aside and the second returned; with the key in neither, the first is returned and takes the new
// key.
std::optional<IniFile::Position> IniFile::find(const QString &section, const QString &key) const
{
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    std::optional<Position> first;
    std::optional<Position> current;
    // Closes the section being scanned. It runs at each section line and once more after the loop,
    // since no section line follows the last section.
    auto finish = [&]() -> bool {
        if (!current)
            return false;
        if (current->key)
            return true;
        if (!first)
            first = current;
        current.reset();
        return false;
    };
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Line::Kind::Section) {
            if (finish())
                return current;
            // lastNonBlank starts at the header, so a key for an empty section goes right below
            // it.
            if (sameName(line.name, wantedSection))
                current = Position{i, std::nullopt, i};
            continue;
        }
        if (!current)
            continue;
        if (line.kind != Line::Kind::Other || !line.text.trimmed().isEmpty())
            current->lastNonBlank = i;
        if (!current->key && line.kind == Line::Kind::Key && sameName(line.name, wantedKey))
            current->key = i;
    }
    if (finish())
        return current;
    return first;
}

std::optional<QString> IniFile::rawValue(const QString &section, const QString &key) const
{
    const std::optional<Position> pos = find(section, key);
    if (!pos || !pos->key)
        return std::nullopt;
    const QString &text = m_lines[*pos->key].text;
    // Splits at the same first '=' as makeLine(), so "k=a=b" gives "a=b". A key with nothing after
    // the '=' gives an empty string, unlike a missing key.
    return text.mid(text.indexOf(u'=') + 1).trimmed();
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return rawValue(section, key).has_value();
}

std::optional<QString> IniFile::readString(const QString &section, const QString &key) const
{
    std::optional<QString> v = rawValue(section, key);
    if (v && v->size() > kMaxText) {
        // With a surrogate pair at indexes 1022 and 1023 the cut would part its halves, so keep
        // drops to 1022.
        qsizetype keep = kMaxText;
        if (v->at(keep - 1).isHighSurrogate())
            --keep; // never leave half a character
        v->truncate(keep);
    }
    return v;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    return readString(section, key).value_or(def);
}

// The sign and then the hex mark are taken off before the digits: "-0x1F" passes on "1F" with both
// negative and hex set.
std::optional<qint32> IniFile::parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    const bool hex = t.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0;
    if (hex)
        i += 2;
    return IntegerText::fromDigits(QStringView(t).mid(i), negative, hex);
}

std::optional<qint32> IniFile::readInteger(const QString &section, const QString &key) const
{
    const std::optional<QString> v = readString(section, key);
    return v ? parseInteger(*v) : std::nullopt;
}

qint32 IniFile::readInteger(const QString &section, const QString &key, qint32 def) const
{
    return readInteger(section, key).value_or(def);
}

std::optional<bool> IniFile::readBool(const QString &section, const QString &key) const
{
    const std::optional<qint32> v = readInteger(section, key);
    return v ? std::optional<bool>(*v != 0) : std::nullopt;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readBool(section, key).value_or(def);
}

QByteArray IniFile::encode(const QString &text)
{
    if (m_encoding == Encoding::Windows1252) {
        if (auto bytes = Windows1252::encodeExact(text))
            return *bytes;
        // The file must hold a character Windows-1252 lacks: make all of it UTF-8, so the file
        // still decodes as one encoding.
        m_encoding = Encoding::Utf8;
        // No line is added or moved here, so a Position found before the call still holds.
        for (Line &line : m_lines)
            line.bytes = line.text.toUtf8();
    }
    return text.toUtf8();
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Checked before anything changes, so a refused value leaves the lines as they were.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw std::invalid_argument("a settings value cannot hold a line break");
    const QString lineText = key + u'=' + value;
    const std::optional<Position> pos = find(section, key);
    QByteArray lineBytes = encode(lineText);
    Line line = makeLine(std::move(lineBytes), "\r\n", lineText);
    if (pos && pos->key) {
        m_lines[*pos->key] = std::move(line);
        return;
    }
    // The last line may have no line end; without this, "c=3" added after "b=2" would read as
    // "b=2c=3".
    auto ensureEnded = [this](std::size_t index) {
        if (m_lines[index].eol.isEmpty())
            m_lines[index].eol = "\r\n";
    };
    if (pos) {
        ensureEnded(pos->lastNonBlank);
        // For the lines [a], x=1, a blank and [b], lastNonBlank is 1 and the key goes in at index
        // 2, which keeps the blank line before [b].
        m_lines.insert(m_lines.begin() + qsizetype(pos->lastNonBlank) + 1, std::move(line));
        return;
    }
    if (!m_lines.empty())
        ensureEnded(m_lines.size() - 1);
    const QString headerText = u'[' + section + u']';
    QByteArray headerBytes = encode(headerText);
    m_lines.push_back(makeLine(std::move(headerBytes), "\r\n", headerText));
    m_lines.push_back(std::move(line));
}

void IniFile::writeInteger(const QString &section, const QString &key, qint32 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::save() const
{
    WholeFileWriter file(m_fileName);
    if (!file.open() || !file.write(contents()) || !file.commit())
        throw IniFileError(m_fileName, file.errorString());
}
