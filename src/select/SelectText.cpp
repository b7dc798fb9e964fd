#include "select/SelectText.h"

#include <array>

namespace {

// The characters that separate words, in the order the list shows them.
constexpr char16_t kSpecials[] = {32, 45, 46, 58,  59,  95, 35, 43, 42, 126, 39, 44, 92, 47, 63, 40,
                                  41, 93, 91, 123, 125, 61, 38, 37, 36, 167, 34, 33, 60, 62, 124};

// One flag per Latin-1 character (every special is below 256), made from the list above.
constexpr std::array<bool, 256> kIsSpecial = [] {
    std::array<bool, 256> flags{};
    for (char16_t c : kSpecials)
        flags[c] = true;
    return flags;
}();

bool isSpecial(char16_t c)
{
    return c < kIsSpecial.size() && kIsSpecial[c];
}

} // namespace

const QString &SelectText::specials()
{
    static const QString table = [] {
        QString s;
        for (char16_t c : kSpecials)
            s += QChar(c);
        return s;
    }();
    return table;
}

QStringView SelectText::trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString SelectText::asciiLower(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        d[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    return out;
}

QString SelectText::cleaned(QStringView text, bool specials, bool digits)
{
    // Deleting every character of a set one character kind after the other leaves the same text
    // as deleting them all in one pass.
    if (!specials && !digits)
        return text.toString();
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    qsizetype n = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (specials && isSpecial(c))
            continue;
        if (digits && c >= u'0' && c <= u'9')
            continue;
        d[n++] = ch;
    }
    out.truncate(n);
    return out;
}

QStringView SelectText::lastComponent(QStringView fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    return slash < 0 ? fileName : fileName.mid(slash + 1);
}

QString SelectText::songKey(QStringView songName, bool caseSensitive, bool specials, bool digits)
{
    const QStringView t = trimmed(songName);
    return caseSensitive ? cleaned(t, specials, digits) : cleaned(asciiLower(t), specials, digits);
}

QString SelectText::fileKey(QStringView fileName, bool specials, bool digits)
{
    return cleaned(asciiLower(lastComponent(trimmed(fileName))), specials, digits);
}
