#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The single-byte code page of ID3v1 text, or "detect": the page chosen per tag from its bytes.
// Windows-1252 (the default) keeps its own table; the others come from Qt's converters and are
// offered only where this Qt has them. Every page maps each byte to one character and back: a
// byte a page leaves undefined becomes the character of the same value, so a field read and
// written back is unchanged byte for byte. Safe to use from any thread.
class CodePage
{
public:
    CodePage() = default; // Windows-1252
    // The settings value: "1252", "1250", "1251", "iso-8859-1" .. "iso-8859-15" or "detect"
    // (case ignored); nothing for an unknown page or one this Qt cannot convert.
    static std::optional<CodePage> fromSetting(QStringView value);
    static CodePage detecting();
    // Every choice this Qt supports, Windows-1252 first and "detect" last.
    static QList<CodePage> choices();

    QString setting() const;
    QString displayName() const; // "Windows-1252", "ISO-8859-2", "detect"
    bool isDetect() const { return m_page == Detect; }

    // A fixed page: the page itself; "detect": Windows-1250 or -1251 when the bytes plainly are
    // that, else Windows-1252.
    CodePage pageFor(QByteArrayView bytes) const;

    // On "detect" these work as Windows-1252.
    QString decode(QByteArrayView bytes) const;
    // One byte per code point; a character the page cannot hold becomes "?".
    QByteArray encode(QStringView text) const;
    // Nothing when a character has no byte in the page.
    std::optional<QByteArray> encodeExact(QStringView text) const;

    bool operator==(const CodePage &) const = default;

private:
    enum Page : int {
        Windows1252,
        Windows1250,
        Windows1251,
        Iso8859_1,
        Iso8859_2,
        Iso8859_5,
        Iso8859_7,
        Iso8859_9,
        Iso8859_15,
        Detect,
    };
    explicit CodePage(Page page) : m_page(page) {}
    std::optional<char> encodeOne(char32_t c) const;

    Page m_page = Windows1252;
};
