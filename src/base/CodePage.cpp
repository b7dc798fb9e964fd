#include "base/CodePage.h"

#include "base/Windows1252.h"

#include <QStringDecoder>

#include <array>
#include <mutex>

namespace {

struct PageName
{
    const char *setting;
    const char *display; // also the name Qt's converter knows it by
};
constexpr std::array<PageName, 10> kNames = {{
    {"1252", "Windows-1252"},
    {"1250", "Windows-1250"},
    {"1251", "Windows-1251"},
    {"iso-8859-1", "ISO-8859-1"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso-8859-9", "ISO-8859-9"},
    {"iso-8859-15", "ISO-8859-15"},
    {"detect", "detect"},
}};
constexpr int kTablePages = 9; // all but "detect"; the first keeps its own table

// The characters of bytes 0x80..0xFF (the low half is ASCII in every page offered); empty
// where this Qt has no converter for the page.
using High = std::array<char16_t, 128>;

bool available(int page)
{
    return QStringDecoder(kNames[std::size_t(page)].display).isValid();
}

High buildTable(int page)
{
    const char *name = kNames[std::size_t(page)].display;
    High high{};
    for (int b = 0x80; b <= 0xFF; ++b) {
        // A decoder of its own for each byte: an error would stay with the decoder.
        QStringDecoder decoder(name, QStringDecoder::Flag::Stateless);
        const char byte = char(b);
        const QString c = decoder.decode(QByteArrayView(&byte, 1));
        // An undefined byte keeps the character of its own value.
        const bool defined = c.size() == 1 && c[0] != QChar::ReplacementCharacter &&
                             c[0] != QChar(0x1A) && !decoder.hasError();
        high[std::size_t(b - 0x80)] = defined ? c[0].unicode() : char16_t(b);
    }
    return high;
}

// Each page's table is built when a text of that page is first converted, not when a setting
// naming it is read at start-up.
const std::optional<High> &table(int page)
{
    static std::array<std::optional<High>, kTablePages> tables;
    static std::array<std::once_flag, kTablePages> built;
    std::call_once(built[std::size_t(page)], [page] {
        if (page > 0 && available(page))
            tables[std::size_t(page)] = buildTable(page);
    });
    return tables[std::size_t(page)];
}

bool isLetter(uchar b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0xC0;
}

// Letters of Windows-1250 that Windows-1252 holds as symbols or leaves undefined: Ť Ź ť ź Ł Ą Ż
// ł ą Ľ ľ. Bytes that are letters in both (Š Ž, and Ś ś against Œ œ) or may well stand in a
// Western tag (¿ ª º) prove nothing.
bool isCentralLetter(uchar b)
{
    switch (b) {
    case 0x8D:
    case 0x8F:
    case 0x9D:
    case 0x9F:
    case 0xA3:
    case 0xA5:
    case 0xAF:
    case 0xB3:
    case 0xB9:
    case 0xBC:
    case 0xBE:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<CodePage> CodePage::fromSetting(QStringView value)
{
    const QStringView v = value.trimmed();
    for (int p = 0; p < int(kNames.size()); ++p) {
        if (v.compare(QLatin1String(kNames[std::size_t(p)].setting), Qt::CaseInsensitive) != 0)
            continue;
        if (p > 0 && p < kTablePages && !available(p))
            return std::nullopt;
        return CodePage(Page(p));
    }
    return std::nullopt;
}

CodePage CodePage::detecting()
{
    return CodePage(Detect);
}

QList<CodePage> CodePage::choices()
{
    QList<CodePage> out;
    for (int p = 0; p < int(kNames.size()); ++p) {
        if (p == 0 || p >= kTablePages || available(p))
            out << CodePage(Page(p));
    }
    return out;
}

QString CodePage::setting() const
{
    return QString::fromLatin1(kNames[std::size_t(m_page)].setting);
}

QString CodePage::displayName() const
{
    return QString::fromLatin1(kNames[std::size_t(m_page)].display);
}

// Cyrillic text is nearly all high letters; Western and Central European text mostly ASCII
// letters with a few high ones. Windows-1251: at least three bytes 0xC0..0xFF and more than half
// of all letters. Windows-1250: a letter only that page has, next to another letter. Anything
// else, and everything unsure, stays Windows-1252.
CodePage CodePage::pageFor(QByteArrayView bytes) const
{
    if (m_page != Detect)
        return *this;
    qsizetype letters = 0, high = 0, central = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        if (isLetter(b))
            ++letters;
        if (b >= 0xC0)
            ++high;
        if (isCentralLetter(b) && ((i > 0 && isLetter(uchar(bytes[i - 1]))) ||
                                   (i + 1 < bytes.size() && isLetter(uchar(bytes[i + 1])))))
            ++central;
    }
    if (high >= 3 && high * 2 > letters && table(Windows1251))
        return CodePage(Windows1251);
    if (central > 0 && table(Windows1250))
        return CodePage(Windows1250);
    return CodePage();
}

QString CodePage::decode(QByteArrayView bytes) const
{
    if (m_page == Windows1252 || m_page == Detect)
        return Windows1252::decode(bytes);
    const High &high = *table(m_page);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        out[i] = b < 0x80 ? QChar(b) : QChar(high[b - 0x80]);
    }
    return text;
}

std::optional<char> CodePage::encodeOne(char32_t c) const
{
    if (c < 0x80)
        return char(c);
    const High &high = *table(m_page);
    for (std::size_t i = 0; i < high.size(); ++i) {
        if (high[i] == c)
            return char(0x80 + i);
    }
    return std::nullopt;
}

QByteArray CodePage::encode(QStringView text) const
{
    if (m_page == Windows1252 || m_page == Detect)
        return Windows1252::encode(text);
    return SingleByte::encode(text, [this](char32_t c) { return encodeOne(c); });
}

std::optional<QByteArray> CodePage::encodeExact(QStringView text) const
{
    if (m_page == Windows1252 || m_page == Detect)
        return Windows1252::encodeExact(text);
    return SingleByte::encodeExact(text, [this](char32_t c) { return encodeOne(c); });
}
