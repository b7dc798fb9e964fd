#include "mpeg/ID3v2Tag.h"

#include "mpeg/Genres.h"

#include <taglib/commentsframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tbytevector.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>

namespace {

using TagLib::ByteVector;

QString toQString(const TagLib::String &s)
{
    return QString::fromWCharArray(s.toCWString(), qsizetype(s.size()));
}

quint32 bigEndian(const ByteVector &v, unsigned int at, int bytes)
{
    quint32 n = 0;
    for (int i = 0; i < bytes; ++i)
        n = n << 8 | quint8(v[int(at) + i]);
    return n;
}

bool isFrameIdChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isFrameId(const ByteVector &body, unsigned int at, unsigned int idLength)
{
    if (at + idLength > body.size())
        return false;
    const char *id = body.data() + at;
    return std::all_of(id, id + idLength, isFrameIdChar);
}

// Frames read for the fields, by their names in the tag's version.
bool isWanted(const char *id, unsigned int length)
{
    static const char *const kWanted4[] = {"TIT2", "TPE1", "TALB", "TYER",
                                           "TDRC", "TRCK", "TCON", "COMM"};
    static const char *const kWanted3[] = {"TT2", "TP1", "TAL", "TYE", "TRK", "TCO", "COM"};
    if (length == 4)
        return std::any_of(std::begin(kWanted4), std::end(kWanted4),
                           [id](const char *w) { return std::memcmp(id, w, 4) == 0; });
    return std::any_of(std::begin(kWanted3), std::end(kWanted3),
                       [id](const char *w) { return std::memcmp(id, w, 3) == 0; });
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

// The size in a 2.4 frame header. Some taggers wrote plain numbers there: when the syncsafe
// reading lands on no frame and the plain one does, the plain one is meant.
quint32 frameSize24(const ByteVector &body, unsigned int at)
{
    const quint32 syncsafe = TagLib::ID3v2::SynchData::toUInt(body.mid(at + 4, 4));
    if (syncsafe <= 127)
        return syncsafe;
    const auto fits = [&](quint64 size) {
        const quint64 next = quint64(at) + 10 + size;
        return next == body.size() || (next < body.size() && body[int(next)] == 0) ||
               (next < body.size() && isFrameId(body, unsigned(next), 4));
    };
    const quint32 plain = bigEndian(body, at + 4, 4);
    if (!fits(syncsafe) && fits(plain))
        return plain;
    return syncsafe;
}

class Parser
{
public:
    explicit Parser(const ByteVector &data) : m_header(data.mid(0, ID3v2Tag::HeaderSize)) {}

    std::optional<ID3v2Tag> parse(const ByteVector &data)
    {
        const ByteVector body = data.mid(ID3v2Tag::HeaderSize, m_header.tagSize());
        if (body.size() != m_header.tagSize())
            return std::nullopt;
        // Before 2.4 the whole body is unsynchronised at once, frame headers included.
        if (m_header.majorVersion() <= 3 && m_header.unsynchronisation())
            return walk(TagLib::ID3v2::SynchData::decode(body));
        return walk(body);
    }

private:
    // Only const access: a non-const one would copy the shared bytes.
    std::optional<ID3v2Tag> walk(const ByteVector &body)
    {
        const unsigned int version = m_header.majorVersion();
        unsigned int pos = 0;
        if (m_header.extendedHeader()) {
            if (body.size() < 4)
                return std::nullopt;
            // 2.3 counts the bytes after the size, 2.4 the whole header in syncsafe form.
            quint64 length = 0;
            if (version == 3) {
                length = quint64(bigEndian(body, 0, 4)) + 4;
            } else {
                const quint32 raw = bigEndian(body, 0, 4);
                if (raw & 0x80808080u)
                    return std::nullopt;
                length = TagLib::ID3v2::SynchData::toUInt(body.mid(0, 4));
                if (length < 6)
                    return std::nullopt;
            }
            if (length > body.size())
                return std::nullopt;
            pos = unsigned(length);
        }

        const unsigned int idLength = version == 2 ? 3 : 4;
        const unsigned int headerLength = version == 2 ? 6 : 10;
        ID3v2Tag tag;
        tag.version = int(version);
        while (pos < body.size()) {
            if (body[int(pos)] == 0)
                break; // padding
            if (pos + headerLength > body.size())
                return std::nullopt;
            if (!isFrameId(body, pos, idLength))
                break; // not a frame: what follows is taken for padding, as readers do
            const quint64 size = version == 2   ? bigEndian(body, pos + 3, 3)
                                 : version == 3 ? bigEndian(body, pos + 4, 4)
                                                : frameSize24(body, pos);
            if (size == 0 || quint64(pos) + headerLength + size > body.size())
                return std::nullopt;
            const unsigned int length = headerLength + unsigned(size);
            if (isWanted(body.data() + pos, idLength))
                take(tag, body.mid(pos, length), version, unsigned(size));
            pos += length;
        }
        return tag;
    }

    void take(ID3v2Tag &tag, const ByteVector &frameBytes, unsigned int version, unsigned int size)
    {
        const unsigned int headerLength = version == 2 ? 6 : 10;
        const char *bytes = frameBytes.data();
        ByteVector frameData = frameBytes;
        // A plain 2.4 size is given to TagLib in the form it reads.
        if (version == 4 && TagLib::ID3v2::SynchData::toUInt(frameBytes.mid(4, 4)) != size) {
            const ByteVector fixed = TagLib::ID3v2::SynchData::fromUInt(size);
            for (int i = 0; i < 4; ++i)
                frameData[4 + i] = fixed[i];
        }
        // UTF-16 text must start with a byte order mark before 2.4; without one it is read as
        // big-endian, as 2.4 spells it.
        if (version <= 3 && bytes[0] == 'T' && frameBytes.size() >= headerLength + 3 &&
            bytes[headerLength] == 1) {
            const quint8 a = quint8(bytes[headerLength + 1]);
            const quint8 b = quint8(bytes[headerLength + 2]);
            if (!((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)))
                frameData[int(headerLength)] = 2;
        }
        const std::unique_ptr<TagLib::ID3v2::Frame> frame(
            TagLib::ID3v2::FrameFactory::instance()->createFrame(frameData, &m_header));
        if (!frame)
            return;
        const ByteVector id = frame->frameID();
        if (id == "COMM") {
            const auto *comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame *>(frame.get());
            if (comment && !m_commentWithoutDescription) {
                if (comment->description().isEmpty() || !m_anyComment)
                    tag.comment = toQString(comment->text());
                m_anyComment = true;
                m_commentWithoutDescription = comment->description().isEmpty();
            }
            return;
        }
        const auto *text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame *>(frame.get());
        if (!text)
            return;
        const TagLib::StringList values = text->fieldList();
        const QString first = values.isEmpty() ? QString() : toQString(values.front());
        // The first frame of each kind counts.
        const auto once = [this](int bit) {
            const bool isFirst = !(m_seen & (1 << bit));
            m_seen |= 1 << bit;
            return isFirst;
        };
        if (id == "TIT2" && once(0))
            tag.title = first;
        else if (id == "TPE1" && once(1))
            tag.artist = first;
        else if (id == "TALB" && once(2))
            tag.album = first;
        else if (id == "TDRC" && once(3))
            tag.year = leadingNumber(first, 4).value_or(0);
        else if (id == "TRCK" && once(4))
            tag.track = leadingNumber(first, 9).value_or(0);
        else if (id == "TCON" && once(5))
            tag.genre = genreName(first);
    }

    TagLib::ID3v2::Header m_header;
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
    const qint64 size = qint64(byte(6)) << 21 | qint64(byte(7)) << 14 | qint64(byte(8)) << 7 | byte(9);
    return HeaderSize + size + (version == 4 && (flags & 0x10) ? HeaderSize : 0);
}

std::optional<ID3v2Tag> ID3v2Tag::read(qint64 length, const Fill &fill)
{
    if (length < HeaderSize || length > std::numeric_limits<int>::max())
        return std::nullopt;
    try {
        ByteVector data(unsigned(length), '\0');
        if (!fill(data.data(), length) || lengthOf(QByteArrayView(data.data(), HeaderSize)) != length)
            return std::nullopt;
        return Parser(data).parse(data);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

std::optional<ID3v2Tag> ID3v2Tag::fromBytes(QByteArrayView bytes)
{
    const qint64 length = lengthOf(bytes);
    if (length == 0 || length > bytes.size())
        return std::nullopt;
    return read(length, [&](char *buffer, qint64 n) {
        std::copy_n(bytes.data(), n, buffer);
        return true;
    });
}
