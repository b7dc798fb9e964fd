#include "mpeg/ID3v2Tag.h"

#include "mpeg/Genres.h"

#include <taglib/commentsframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/tbytevector.h>
#include <taglib/textidentificationframe.h>

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

namespace {

QString toQString(const TagLib::String &s)
{
    return QString::fromWCharArray(s.toCWString(), qsizetype(s.size()));
}

quint32 bigEndian(QByteArrayView v, qsizetype at, int bytes)
{
    quint32 n = 0;
    for (int i = 0; i < bytes; ++i)
        n = n << 8 | quint8(v[at + i]);
    return n;
}

// A 2.4 size. Like TagLib, a number with a high bit set is taken as a plain one.
quint32 syncsafe(QByteArrayView v, qsizetype at)
{
    const quint32 plain = bigEndian(v, at, 4);
    if (plain & 0x80808080u)
        return plain;
    return (plain & 0x7F) | (plain >> 1 & 0x3F80) | (plain >> 2 & 0x1FC000) |
           (plain >> 3 & 0xFE00000);
}

bool isFrameId(QByteArrayView body, qsizetype at, int idLength)
{
    if (at + idLength > body.size())
        return false;
    return std::all_of(body.data() + at, body.data() + at + idLength,
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

enum class Field { None, Title, Artist, Album, Year, Track, Genre, Comment };

// The field a frame gives, by its name in any version (TagLib hands out 2.4 names).
Field fieldOf(QByteArrayView id)
{
    static const std::pair<const char *, Field> kFields[] = {
        {"TIT2", Field::Title}, {"TPE1", Field::Artist},  {"TALB", Field::Album},
        {"TYER", Field::Year},  {"TDRC", Field::Year},    {"TRCK", Field::Track},
        {"TCON", Field::Genre}, {"COMM", Field::Comment}, {"TT2", Field::Title},
        {"TP1", Field::Artist}, {"TAL", Field::Album},    {"TYE", Field::Year},
        {"TRK", Field::Track},  {"TCO", Field::Genre},    {"COM", Field::Comment},
    };
    for (const auto &[name, field] : kFields)
        if (id == QByteArrayView(name))
            return field;
    return Field::None;
}

// The leading decimal digits of a text as a number, at most maxDigits of them; nothing when
// there are none.
std::optional<int> leadingNumber(QStringView text, int maxDigits)
{
    int n = 0;
    qsizetype i = 0;
    for (; i < text.size() && i < maxDigits && text[i] >= u'0' && text[i] <= u'9'; ++i)
        n = n * 10 + (text[i].unicode() - u'0');
    if (i == 0)
        return std::nullopt;
    return n;
}

// "(17)", "(17)Rock" and "17" name the ID3v1 genre 17; "(RX)" and "(CR)" (2.4: "RX", "CR")
// stand for Remix and Cover; any other text is the name itself.
QString genreName(const QString &value)
{
    if (value == QLatin1String("RX") || value.startsWith(QLatin1String("(RX)")))
        return QStringLiteral("Remix");
    if (value == QLatin1String("CR") || value.startsWith(QLatin1String("(CR)")))
        return QStringLiteral("Cover");
    const bool bracketed = value.startsWith(QLatin1Char('('));
    const QStringView rest = QStringView(value).mid(bracketed ? 1 : 0);
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits] >= u'0' && rest[digits] <= u'9')
        ++digits;
    const bool whole = bracketed ? digits > 0 && rest.mid(digits).startsWith(u')')
                                 : digits > 0 && digits == rest.size();
    if (whole && digits <= 3)
        return Genres::name(rest.first(digits).toInt());
    return value;
}

// The first value of a text frame's body (encoding byte, then values ended by a zero): the
// frames of nearly every tag, decoded here without TagLib's frame objects.
QString firstValue(QByteArrayView body)
{
    if (body.isEmpty())
        return {};
    const char encoding = body[0];
    const QByteArrayView text = body.sliced(1);
    if (encoding == 0 || encoding == 3) {
        const qsizetype end = text.indexOf('\0');
        const QByteArrayView value = end < 0 ? text : text.first(end);
        return encoding == 0 ? QString::fromLatin1(value) : QString::fromUtf8(value);
    }
    // UTF-16: with a byte order mark (1, big-endian without one) or big-endian (2).
    qsizetype at = 0;
    bool little = false;
    if (text.size() >= 2) {
        const quint8 a = quint8(text[0]), b = quint8(text[1]);
        if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) {
            little = a == 0xFF;
            at = 2;
        }
    }
    qsizetype end = at;
    while (end + 1 < text.size() && (text[end] != 0 || text[end + 1] != 0))
        end += 2;
    QStringDecoder decode(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    return decode(text.sliced(at, end - at));
}

class Parser
{
public:
    explicit Parser(QByteArrayView data)
        : m_data(data), m_version(quint8(data[3])), m_flags(quint8(data[5]))
    {
    }

    std::optional<ID3v2Tag> parse()
    {
        const qsizetype size = qsizetype(syncsafe(m_data, 6));
        if (ID3v2Tag::HeaderSize + size > m_data.size())
            return std::nullopt;
        const QByteArrayView body = m_data.sliced(ID3v2Tag::HeaderSize, size);
        // Before 2.4 the whole body is unsynchronised at once, frame headers included.
        if (m_version <= 3 && (m_flags & 0x80)) {
            const TagLib::ByteVector decoded = TagLib::ID3v2::SynchData::decode(
                TagLib::ByteVector(body.data(), unsigned(body.size())));
            return walk(QByteArrayView(decoded.data(), qsizetype(decoded.size())));
        }
        return walk(body);
    }

private:
    std::optional<ID3v2Tag> walk(QByteArrayView body)
    {
        qsizetype pos = 0;
        if (m_flags & 0x40) {
            if (body.size() < 4)
                return std::nullopt;
            // 2.3 counts the bytes after the size, 2.4 the whole header in syncsafe form.
            quint64 length = 0;
            if (m_version == 3) {
                length = quint64(bigEndian(body, 0, 4)) + 4;
            } else {
                if (bigEndian(body, 0, 4) & 0x80808080u)
                    return std::nullopt;
                length = syncsafe(body, 0);
                if (length < 6)
                    return std::nullopt;
            }
            if (length > quint64(body.size()))
                return std::nullopt;
            pos = qsizetype(length);
        }

        const int idLength = m_version == 2 ? 3 : 4;
        const qsizetype headerLength = m_version == 2 ? 6 : 10;
        ID3v2Tag tag;
        tag.version = m_version;
        while (pos < body.size()) {
            if (body[pos] == 0)
                break; // padding
            if (pos + headerLength > body.size())
                return std::nullopt;
            if (!isFrameId(body, pos, idLength))
                break; // not a frame: what follows is taken for padding, as readers do
            const quint64 size = m_version == 2   ? bigEndian(body, pos + 3, 3)
                                 : m_version == 3 ? bigEndian(body, pos + 4, 4)
                                                  : frameSize24(body, pos);
            if (size == 0 || quint64(pos) + quint64(headerLength) + size > quint64(body.size()))
                return std::nullopt;
            const qsizetype length = headerLength + qsizetype(size);
            const Field field = fieldOf(body.sliced(pos, idLength));
            if (field != Field::None)
                take(tag, field, body.sliced(pos, length), quint32(size));
            pos += length;
        }
        return tag;
    }

    // The size in a 2.4 frame header. Some taggers wrote plain numbers there: when the
    // syncsafe reading lands on no frame and the plain one does, the plain one is meant.
    static quint32 frameSize24(QByteArrayView body, qsizetype at)
    {
        const quint32 safe = syncsafe(body, at + 4);
        if (safe <= 127)
            return safe;
        const auto fits = [&](quint64 size) {
            const quint64 next = quint64(at) + 10 + size;
            return next == quint64(body.size()) ||
                   (next < quint64(body.size()) &&
                    (body[qsizetype(next)] == 0 || isFrameId(body, qsizetype(next), 4)));
        };
        const quint32 plain = bigEndian(body, at + 4, 4);
        if (!fits(safe) && fits(plain))
            return plain;
        return safe;
    }

    void take(ID3v2Tag &tag, Field field, QByteArrayView frame, quint32 size)
    {
        // The first frame of each kind counts; of the comments, the first without a
        // description, else the first.
        const int bit = 1 << int(field);
        if (field != Field::Comment && (m_seen & bit))
            return;
        const qsizetype headerLength = m_version == 2 ? 6 : 10;
        // Text frames without flags (no compression, encryption or unsynchronisation) are read
        // here; TagLib decodes every other frame.
        const bool plainText = field != Field::Comment &&
                               (m_version == 2 || (frame[8] == 0 && frame[9] == 0)) &&
                               !(m_version == 4 && (m_flags & 0x80)) &&
                               frame.size() > headerLength && quint8(frame[headerLength]) <= 3;
        QString value;
        if (plainText) {
            value = firstValue(frame.sliced(headerLength));
        } else if (!decode(tag, field, frame, size, value)) {
            return;
        }
        m_seen |= bit;
        switch (field) {
        case Field::Title:
            tag.title = value;
            break;
        case Field::Artist:
            tag.artist = value;
            break;
        case Field::Album:
            tag.album = value;
            break;
        case Field::Year:
            tag.year = leadingNumber(value, 4).value_or(0);
            break;
        case Field::Track:
            tag.track = leadingNumber(value, 9).value_or(0);
            break;
        case Field::Genre:
            tag.genre = genreName(value);
            break;
        case Field::Comment:
        case Field::None:
            break;
        }
    }

    // Through TagLib: the value of a text frame into value, or a comment straight into tag.
    // False when TagLib makes nothing of the frame.
    bool decode(ID3v2Tag &tag, Field field, QByteArrayView frame, quint32 size, QString &value)
    {
        if (!m_header)
            m_header = std::make_unique<TagLib::ID3v2::Header>(
                TagLib::ByteVector(m_data.data(), ID3v2Tag::HeaderSize));
        TagLib::ByteVector bytes(frame.data(), unsigned(frame.size()));
        // A plain 2.4 size is given to TagLib in the form it reads.
        if (m_version == 4 && syncsafe(frame, 4) != size) {
            const TagLib::ByteVector fixed = TagLib::ID3v2::SynchData::fromUInt(size);
            for (int i = 0; i < 4; ++i)
                bytes[4 + i] = fixed[i];
        }
        const std::unique_ptr<TagLib::ID3v2::Frame> made(
            TagLib::ID3v2::FrameFactory::instance()->createFrame(bytes, m_header.get()));
        if (!made)
            return false;
        if (field == Field::Comment) {
            const auto *comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame *>(made.get());
            if (!comment || m_commentWithoutDescription)
                return false;
            if (comment->description().isEmpty() || !m_anyComment)
                tag.comment = toQString(comment->text());
            m_anyComment = true;
            m_commentWithoutDescription = comment->description().isEmpty();
            return true;
        }
        const auto *text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame *>(made.get());
        if (!text)
            return false;
        const TagLib::StringList values = text->fieldList();
        value = values.isEmpty() ? QString() : toQString(values.front());
        return true;
    }

    QByteArrayView m_data;
    int m_version;
    quint8 m_flags;
    std::unique_ptr<TagLib::ID3v2::Header> m_header; // made when TagLib is first needed
    int m_seen = 0;
    bool m_anyComment = false;
    bool m_commentWithoutDescription = false;
};

} // namespace

qint64 ID3v2Tag::lengthOf(QByteArrayView header)
{
    if (header.size() < HeaderSize || !header.startsWith("ID3"))
        return 0;
    const auto byte = [&](int i) { return quint8(header[i]); };
    const int version = byte(3);
    const quint8 flags = byte(5);
    if (version < 2 || version > 4 || byte(4) == 0xFF ||
        ((byte(6) | byte(7) | byte(8) | byte(9)) & 0x80))
        return 0;
    // A 2.2 tag marked compressed has no defined compression: readers ignore it.
    if (version == 2 && (flags & 0x40))
        return 0;
    const qint64 size = qint64(syncsafe(header, 6));
    return HeaderSize + size + (version == 4 && (flags & 0x10) ? HeaderSize : 0);
}

std::optional<ID3v2Tag> ID3v2Tag::read(qint64 length, const Fill &fill)
{
    if (length < HeaderSize || length > std::numeric_limits<int>::max())
        return std::nullopt;
    try {
        QByteArray data(length, Qt::Uninitialized);
        if (!fill(data.data(), length) || lengthOf(data) != length)
            return std::nullopt;
        return Parser(data).parse();
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

std::optional<ID3v2Tag> ID3v2Tag::fromBytes(QByteArrayView bytes)
{
    const qint64 length = lengthOf(bytes);
    if (length == 0 || length > bytes.size())
        return std::nullopt;
    return Parser(bytes.first(length)).parse();
}
