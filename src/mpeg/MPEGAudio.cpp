#include "mpeg/MPEGAudio.h"

#include "base/EventPump.h"
#include "base/FileNames.h"
#include "base/Prompts.h"
#include "mpeg/DirectCalls.h"
#include "mpeg/FolderListing.h"
#include "mpeg/Genres.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A read past the end of the file or a failed read: the attempt ends with -1.
struct ReadFailure
{
};
// The pump reported that the program is ending.
struct LoadAborted
{
};

constexpr quint32 kSyncMask = 0xFFE00000u;
// Bytes the search passes over between two looks at the pump.
constexpr qint64 kSkipChunk = 1024 * 1024;

constexpr int kSampleRates[4][4] = {
    {0, 0, 0, 0},
    {44100, 48000, 32000, 0},
    {22050, 24000, 16000, 0},
    {11025, 12000, 8000, 0},
};

// kbit/s by bit-rate index; ISO/IEC 11172-3 for MPEG 1, the lower sampling frequencies of
// ISO/IEC 13818-3 for MPEG 2 and 2.5.
constexpr int kBitRatesV1L1[16] = {0,   32,  64,  96,  128, 160, 192, 224,
                                   256, 288, 320, 352, 384, 416, 448, 0};
constexpr int kBitRatesV1L2[16] = {0,   32,  48,  56,  64,  80,  96,  112,
                                   128, 160, 192, 224, 256, 320, 384, 0};
constexpr int kBitRatesV1L3[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                   112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitRatesV2L1[16] = {0,   32,  48,  56,  64,  80,  96,  112,
                                   128, 144, 160, 176, 192, 224, 256, 0};
constexpr int kBitRatesV2L23[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                    64, 80, 96, 112, 128, 144, 160, 0};

int bitRateFor(int version, int layer, int index)
{
    if (version == 1) {
        switch (layer) {
        case 1:
            return kBitRatesV1L1[index];
        case 2:
            return kBitRatesV1L2[index];
        case 3:
            return kBitRatesV1L3[index];
        }
        return 0;
    }
    if (version == 2 || version == 3) {
        if (layer == 1)
            return kBitRatesV2L1[index];
        if (layer == 2 || layer == 3)
            return kBitRatesV2L23[index];
    }
    return 0;
}

// Cuts to a number of code points: each one is one byte in the tag.
QString cutText(const QString &text, int capacity)
{
    qsizetype i = 0;
    for (int count = 0; i < text.size() && count < capacity; ++count) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            i += 2;
        else
            ++i;
    }
    return text.left(i);
}

QByteArrayView tagBytes(const uchar *bytes, int length)
{
    return TMPEGAudio::TagFieldBytes(QByteArrayView(reinterpret_cast<const char *>(bytes), length));
}

// The text fields' bytes, one blank between two, for choosing a code page.
QByteArray tagTextBytes(const uchar *tag)
{
    QByteArray all;
    for (const auto &[offset, length] : {std::pair{3, 30}, {33, 30}, {63, 30}, {93, 4}, {97, 30}})
        all.append(tagBytes(tag + offset, length)).append(' ');
    return all;
}

quint32 bigEndian32(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint32 clampToDuration(qint64 seconds)
{
    return quint32(std::clamp<qint64>(seconds, 0, std::numeric_limits<quint32>::max()));
}

// Whole seconds of frames x samples per frame / rate, halves to even. Also bytes x 8 / bit rate:
// rounding rather than cutting keeps a 2.9996-second file at 3 seconds.
quint32 framesToSeconds(quint64 frames, int samplesPerFrame, int sampleRate)
{
    const quint64 samples = frames * quint64(samplesPerFrame);
    const quint64 rate = quint64(sampleRate);
    quint64 q = samples / rate;
    const quint64 twiceRest = 2 * (samples % rate);
    if (twiceRest > rate || (twiceRest == rate && (q & 1)))
        ++q;
    return clampToDuration(qint64(std::min<quint64>(q, std::numeric_limits<qint64>::max())));
}

// The mount-table search behind QStorageInfo is slow next to reading a file's header, so the
// label is looked up once per file system.
QString volumeLabelOf(dev_t device, const QString &path)
{
    static QMutex mutex;
    static QHash<quint64, QString> labels;
    QMutexLocker lock(&mutex);
    const auto found = labels.constFind(quint64(device));
    if (found != labels.constEnd())
        return *found;
    const QString label = cutText(QStorageInfo(path).name(), TMPEGAudio::VolumeLabelCapacity);
    labels.insert(quint64(device), label);
    return label;
}

bool statRegular(const QByteArray &path, struct stat &st)
{
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

int openFile(const QByteArray &path, int flags)
{
    int fd;
    do {
        // O_NONBLOCK: a FIFO swapped in after the check must not block the open.
        fd = DirectCalls::openat(AT_FDCWD, path.constData(),
                                 flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool preadAll(int fd, void *out, size_t length, qint64 offset)
{
    auto *dst = static_cast<char *>(out);
    while (length > 0) {
        const ssize_t n = DirectCalls::pread(fd, dst, length, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        dst += n;
        length -= size_t(n);
        offset += n;
    }
    return true;
}

bool pwriteAll(int fd, const void *data, size_t length, qint64 offset)
{
    auto *src = static_cast<const char *>(data);
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, src, length, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        src += n;
        length -= size_t(n);
        offset += n;
    }
    return true;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            DirectCalls::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    // Closes now and reports the errno of a failed close, else 0.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Opens a song file for a tag change and hands edit the descriptor, the file's length and
// whether it ends in a tag. Returns edit's result, else the errno of a failed open or close;
// nothing when the name is no regular file (nothing was touched).
template <class Edit> std::optional<qint32> editTagFile(const QByteArray &path, Edit &&edit)
{
    struct stat st;
    if (!statRegular(path, st))
        return std::nullopt;
    const int fd = openFile(path, O_RDWR);
    if (fd < 0)
        return errno;
    FileDescriptor file(fd);
    qint32 result = 0;
    char last[3];
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = -1;
    } else {
        const qint64 length = st.st_size;
        const bool hasTag = length > TMPEGAudio::TagSize &&
                            preadAll(fd, last, 3, length - TMPEGAudio::TagSize) &&
                            std::memcmp(last, "TAG", 3) == 0;
        result = edit(fd, length, hasTag);
    }
    const int closeError = file.close();
    return result == 0 ? closeError : result;
}

} // namespace

// Reads the file through a buffer: the search asks byte by byte, the file is read in blocks.
class TMPEGAudio::Reader
{
public:
    // buffer is kept by the analyser across loads, so a load allocates no block of its own.
    Reader(int fd, qint64 size, std::unique_ptr<uchar[]> &buffer, std::size_t &capacity)
        : m_fd(fd), m_size(size), m_store(buffer), m_capacity(capacity)
    {
    }

    qint64 size() const { return m_size; }

    void read(qint64 pos, uchar *out, int length)
    {
        ensure(pos, length);
        std::memcpy(out, data() + (pos - m_start), size_t(length));
    }

    quint32 read32(qint64 pos)
    {
        ensure(pos, 4);
        return bigEndian32(data() + (pos - m_start));
    }

    // Copies [pos, pos + length) to out: from the block when it holds them, else read directly
    // (a long run is not worth keeping in the block).
    bool copy(qint64 pos, char *out, qint64 length)
    {
        if (pos < 0 || length < 0 || pos > m_size - length)
            return false;
        if (pos >= m_start && pos + length <= m_start + m_filled) {
            std::memcpy(out, data() + (pos - m_start), size_t(length));
            return true;
        }
        return preadAll(m_fd, out, size_t(length), pos);
    }

    uchar byteAt(qint64 pos)
    {
        ensure(pos, 1);
        return data()[size_t(pos - m_start)];
    }

    // The position of the first 0xFF byte in [pos, limit), or limit. A hole in a sparse file
    // reads as zero bytes: it is passed over without being read.
    qint64 nextFF(qint64 pos, qint64 limit)
    {
        limit = std::min(limit, m_size);
        while (pos < limit) {
            if (!(pos >= m_start && pos < m_start + m_filled)) {
                const off_t data = ::lseek(m_fd, off_t(pos), SEEK_DATA);
                if (data < 0 && errno == ENXIO)
                    return limit;
                if (data > pos) {
                    pos = std::min<qint64>(data, limit);
                    continue;
                }
            }
            ensure(pos, 1);
            const qint64 end = std::min(limit, m_start + m_filled);
            const uchar *from = data() + (pos - m_start);
            const auto *found =
                static_cast<const uchar *>(std::memchr(from, 0xFF, size_t(end - pos)));
            if (found)
                return m_start + (found - data());
            pos = end;
        }
        return limit;
    }

private:
    void ensure(qint64 pos, int length)
    {
        if (pos < 0 || length < 0 || pos > m_size - length)
            throw ReadFailure{};
        if (pos >= m_start && pos + length <= m_start + m_filled)
            return;
        // Small first blocks keep the common case (a frame pair at the start) cheap; a long
        // scan gets bigger ones.
        if (m_filled > 0 && pos == m_start + m_filled)
            m_block = std::min(m_block * 4, kMaxBlock);
        const qint64 block = std::min(m_size - pos, std::max<qint64>(length, m_block));
        if (std::size_t(block) > m_capacity) {
            m_store = std::make_unique_for_overwrite<uchar[]>(std::size_t(block));
            m_capacity = std::size_t(block);
        }
        if (!preadAll(m_fd, data(), size_t(block), pos)) {
            m_filled = 0;
            throw ReadFailure{};
        }
        m_start = pos;
        m_filled = block;
    }

    uchar *data() { return m_store.get(); }

    static constexpr qint64 kMaxBlock = 64 * 1024;
    int m_fd;
    qint64 m_size;
    std::unique_ptr<uchar[]> &m_store;
    std::size_t &m_capacity;
    qint64 m_start = 0;
    qint64 m_filled = 0;
    // The first block holds a pair of frames at the highest standard bit rates (a Layer I frame
    // at 384 kbit/s and 32 kHz is 1,728 bytes): copying more than that costs more than the rest
    // of reading a file's header.
    qint64 m_block = 2048;
};

namespace {

// Sets a flag for the length of a scope, so a nested call can see that a load is running.
class LoadingGuard
{
public:
    explicit LoadingGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~LoadingGuard() { m_flag = false; }
    LoadingGuard(const LoadingGuard &) = delete;
    LoadingGuard &operator=(const LoadingGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

QByteArrayView TMPEGAudio::TagFieldBytes(QByteArrayView field)
{
    qsizetype end = field.indexOf('\0');
    if (end < 0)
        end = field.size();
    while (end > 0 && field[end - 1] == ' ')
        --end;
    return field.first(end);
}

TMPEGAudio::TMPEGAudio(Prompts *prompts, EventPump *pump) : FPrompts(prompts), FPump(pump) {}

TMPEGAudio::~TMPEGAudio() = default;

void TMPEGAudio::SetFileName(const QString &name)
{
    if (FLoading)
        return;
    FFileName = name;
    FLastResult = LoadData();
}

void TMPEGAudio::ResetData()
{
    if (FLoading)
        return;
    ResetFields();
}

void TMPEGAudio::ResetFields()
{
    FHeader = QStringLiteral("BAD");
    FHasTag = false;
    // Each from the literal: no reference to count, and the old text goes at once.
    FTitle = QStringLiteral("[notag]");
    FArtist = QStringLiteral("[notag]");
    FAlbum = QStringLiteral("[notag]");
    FComment = QStringLiteral("[notag]");
    FYear = QStringLiteral("    ");
    FGenre = 255;
    FTrack = 0;
    FDuration = 0;
    FFileLength = 0;
    FVersion = 0;
    FLayer = 0;
    FSampleRate = 0;
    FBitRate = 0;
    FMode = 0;
    FCopyright = FOriginal = FErrorProt = FPadding = false;
    FFrameLength = 0;
    FFileName.clear();
    FFileDate = 0;
    FVolumeLabel.clear();
    FTagCodePage = FCodePage.pageFor({});
    FID3v2.reset();
}

void TMPEGAudio::ResetKeepingFile()
{
    const QString name = FFileName;
    const qint64 date = FFileDate;
    const QString label = FVolumeLabel;
    const qint64 length = FFileLength;
    ResetFields();
    FFileName = name;
    FFileDate = date;
    FVolumeLabel = label;
    FFileLength = length;
}

qint32 TMPEGAudio::LoadData()
{
    if (FLoading)
        return -1;
    LoadingGuard guard(FLoading);
    FAborted = false;

    // Attempt starts from reset fields.
    const QString given = FFileName;
    if (!given.isEmpty() && !FileNames::isCleanAbsolute(given))
        FFileName = QFileInfo(given).absoluteFilePath();

    for (;;) {
        const qint32 result = Attempt(given);
        FAttemptResult = result;
        if (result == 0 || FAborted)
            return result;
        switch (AskReadError()) {
        case ReadErrorAnswer::Retry:
            continue;
        case ReadErrorAnswer::Ignore:
            return ResultIgnore;
        case ReadErrorAnswer::Cancel:
            return ResultCancel;
        }
    }
}

qint32 TMPEGAudio::Attempt(const QString &given)
{
    // A retry starts from clean fields, so nothing of the failed attempt (a "[not found: ]"
    // title, say) outlives it.
    QString name = std::move(FFileName);
    ResetFields();
    FFileName = std::move(name);

    const QByteArray path = EncodedFileName();
    struct stat st;
    // Files of a folder read one after the other are opened through its listing; anything the
    // listing cannot vouch for takes the checks below.
    if (!FFolders)
        FFolders = std::make_unique<FolderListing>();
    int fd = FFolders->openRegular(path);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        DirectCalls::close(fd);
        fd = -1;
    }
    FFirstFramePos = 0;
    if (fd < 0) {
        if (!statRegular(path, st)) {
            FTitle = cutText(QStringLiteral("[not found: ") + QFileInfo(given).fileName() +
                                 QLatin1Char(']'),
                             TextCapacity);
            return -1;
        }
        fd = openFile(path, O_RDONLY);
        if (fd < 0)
            return errno;
        FileDescriptor opened(fd);
        if (::fstat(fd, &st) != 0)
            return -1;
        if (!S_ISREG(st.st_mode))
            return -1;
        return Read(opened.release(), st);
    }
    return Read(fd, st);
}

qint32 TMPEGAudio::Read(int fd, const struct stat &st)
{
    FileDescriptor file(fd);

    if (st.st_size <= 5)
        return 0;

    const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    FFileDate = mtime != 0 ? mtime : 1;
    if (!FHasLabel || FLabelDevice != st.st_dev) {
        FLabel = volumeLabelOf(st.st_dev, FFileName);
        FLabelDevice = st.st_dev;
        FHasLabel = true;
    }
    FVolumeLabel = FLabel;
    FFileLength = st.st_size;

    Reader reader(fd, st.st_size, FReadBuffer, FReadCapacity);
    try {
        const qint64 start = AudioStart(reader, FID3v2Length);
        return Search(reader, start);
    } catch (const ReadFailure &) {
        return -1;
    } catch (const LoadAborted &) {
        FAborted = true;
        return -1;
    }
}

qint64 TMPEGAudio::AudioStart(Reader &reader, qint64 &firstTagLength)
{
    firstTagLength = 0;
    // An ID3v2 tag at the start is skipped by its declared size, as decoders do: a picture in
    // it can hold byte runs that look like a frame pair. Taggers sometimes leave a second tag
    // right behind the first; it is skipped the same way. A tag whose size runs past the end
    // of the file is not skipped.
    qint64 start = 0;
    while (start <= reader.size() - 10) {
        uchar h[10];
        reader.read(start, h, 10);
        if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF ||
            ((h[6] | h[7] | h[8] | h[9]) & 0x80))
            break;
        const qint64 size = qint64(h[6]) << 21 | qint64(h[7]) << 14 | qint64(h[8]) << 7 | h[9];
        const qint64 end = start + 10 + size + ((h[5] & 0x10) ? 10 : 0);
        if (end > reader.size())
            break;
        if (start == 0)
            firstTagLength = end;
        start = end;
    }
    return start;
}

qint32 TMPEGAudio::Search(Reader &reader, qint64 pos)
{
    const qint64 length = FFileLength;
    for (;;) {
        quint32 word = reader.read32(pos);
        pos += 4;
        // Words without the sync pattern are skipped without a full decode; every path after
        // the scan either accepts a decoded header or resets the fields.
        bool found = (word & kSyncMask) == kSyncMask && Decode(word);
        while (!found && pos < length) {
            // A sync word starts with an 0xFF byte: while neither the word's low bytes nor the
            // bytes ahead hold one, no word can match, so those bytes are passed over a chunk
            // at a time (the pump still runs for each multiple of 300 passed). Long runs of
            // other data, sparse files above all, are scanned at memory speed.
            if ((word & 0xFF) != 0xFF && (word & 0xFF00) != 0xFF00 &&
                (word & 0xFF0000) != 0xFF0000) {
                const qint64 next = reader.nextFF(pos, pos + kSkipChunk);
                if (next > pos) {
                    for (qint64 at = (pos / 300 + 1) * 300; FPump && at <= next; at += 300) {
                        FPump->pump();
                        if (FPump->isEnding())
                            throw LoadAborted{};
                    }
                    pos = next;
                    word = 0;
                    continue;
                }
            }
            word = word << 8 | reader.byteAt(pos);
            ++pos;
            if (FPump && pos % 300 == 0) {
                FPump->pump();
                if (FPump->isEnding())
                    throw LoadAborted{};
            }
            found = (word & kSyncMask) == kSyncMask && Decode(word);
        }

        FFirstFramePos = pos - 4;
        if (found) {
            const qint64 rest = length - FFirstFramePos - FFrameLength + (FErrorProt ? 0 : 2);
            if (rest > 0) {
                const quint32 second = reader.read32(FFirstFramePos + FFrameLength);
                if (Decode(second)) {
                    CheckVariableBitRate(reader);
                    if (length > TagSize)
                        ReadTag(reader);
                    if (FID3v2Length > 0 && (FReadID3v2 == ID3v2Use::Preferred ||
                                             (FReadID3v2 == ID3v2Use::WithoutID3v1 && !HasTag())))
                        ReadID3v2Tag(reader);
                    if (FBitRate > 0) {
                        // Audio bytes only: an ID3v2 tag before and an ID3v1 tag after the
                        // frames take no playing time.
                        const qint64 audio = length - FFirstFramePos - (HasTag() ? TagSize : 0);
                        FDuration = framesToSeconds(quint64(std::max<qint64>(audio, 0)), 8,
                                                    FBitRate * 1000);
                    }
                    return 0;
                }
                ResetKeepingFile();
                pos = FFirstFramePos + 1;
                if (pos >= length)
                    return -1;
                continue;
            }
        }
        ResetKeepingFile();
        FFirstFramePos = length + 1;
        if (pos >= length)
            return -1;
    }
}

bool TMPEGAudio::DecodeHeader(quint32 word)
{
    if (FLoading)
        return false;
    return Decode(word);
}

bool TMPEGAudio::Decode(quint32 word)
{
    FVersion = 0;
    FLayer = 0;
    FSampleRate = 0;
    FBitRate = 0;
    FMode = 0;
    FCopyright = FOriginal = FErrorProt = FPadding = false;
    FFrameLength = 0;

    if ((word & kSyncMask) != kSyncMask)
        return false;
    static constexpr quint8 kVersions[4] = {3, 0, 2, 1};
    FVersion = kVersions[(word >> 19) & 3];
    if (FVersion == 0)
        return IsValid();
    FLayer = quint8(4 - ((word >> 17) & 3));
    if (FLayer == 4)
        FLayer = 0;
    FSampleRate = kSampleRates[FVersion][(word >> 10) & 3];
    FErrorProt = ((word >> 16) & 1) == 0;
    FCopyright = (word >> 3) & 1;
    FOriginal = (word >> 2) & 1;
    FMode = quint8((word >> 6) & 3);
    FPadding = (word >> 9) & 1;
    FBitRate = bitRateFor(FVersion, FLayer, int((word >> 12) & 15));

    FDuration = FBitRate == 0 ? 0 : clampToDuration(FFileLength * 8 / (qint64(FBitRate) * 1000));

    const qint64 padding = FPadding ? 1 : 0;
    if (FSampleRate <= 0) {
        FFrameLength = 0;
    } else if (FLayer == 1) {
        FFrameLength = quint32((12000 * qint64(FBitRate) / FSampleRate + padding) * 4);
    } else if (FLayer == 3 && FVersion != 1) {
        // MPEG 2 and 2.5 Layer III frames hold 576 samples, half those of MPEG 1.
        FFrameLength = quint32(72000 * qint64(FBitRate) / FSampleRate + padding);
    } else {
        FFrameLength = quint32(144000 * qint64(FBitRate) / FSampleRate + padding);
    }
    return IsValid();
}

int TMPEGAudio::SamplesPerFrame() const
{
    if (FLayer == 1)
        return 384;
    if (FLayer == 3 && FVersion != 1)
        return 576;
    return 1152;
}

void TMPEGAudio::CheckVariableBitRate(Reader &reader)
{
    const qint64 offset = FVersion == 1 ? (FMode != 3 ? 36 : 21) : (FMode != 3 ? 21 : 13);
    qint64 xing = FFirstFramePos + offset;
    uchar id[4];
    reader.read(xing, id, 4);
    bool isXing = std::memcmp(id, "Xing", 4) == 0;
    // Encoders put the header after the CRC when the frame has one.
    if (!isXing && FErrorProt && xing + 2 + 4 <= reader.size()) {
        reader.read(xing + 2, id, 4);
        isXing = std::memcmp(id, "Xing", 4) == 0;
        if (isXing)
            xing += 2;
    }

    quint32 frames = 0;
    if (isXing) {
        FBitRate = -1;
        uchar info[116];
        reader.read(xing + 4, info, sizeof info);
        const quint32 flags = bigEndian32(info);
        if (flags & 1)
            frames = bigEndian32(info + 4);
    } else {
        // The "VBRI" header sits 32 bytes after the frame header; the frame count is at 14.
        const qint64 vbri = FFirstFramePos + 4 + 32;
        if (vbri + 18 > reader.size())
            return;
        uchar info[18];
        reader.read(vbri, info, sizeof info);
        if (std::memcmp(info, "VBRI", 4) != 0)
            return;
        FBitRate = -1;
        frames = bigEndian32(info + 14);
    }
    if (frames == 0)
        throw ReadFailure{};
    FDuration = framesToSeconds(frames, SamplesPerFrame(), FSampleRate);
    FFrameLength =
        quint32(std::min<qint64>(FFileLength / frames, std::numeric_limits<quint32>::max()));
}

void TMPEGAudio::ReadTag(Reader &reader)
{
    uchar tag[TagSize];
    // Read beside the block, which keeps the start of the file for an ID3v2 tag there.
    if (!reader.copy(FFileLength - TagSize, reinterpret_cast<char *>(tag), TagSize))
        throw ReadFailure{};
    if (std::memcmp(tag, "TAG", 3) != 0) {
        FTitle = cutText(FFileName.mid(FFileName.lastIndexOf(QLatin1Char('/')) + 1), TextCapacity);
        return;
    }
    const CodePage page = FCodePage.isDetect() ? FCodePage.pageFor(tagTextBytes(tag)) : FCodePage;
    FTagCodePage = page;
    FHeader = QStringLiteral("TAG"); // the same in every code page
    FHasTag = true;
    FTitle = TagText(0, tagBytes(tag + 3, 30), page);
    FArtist = TagText(1, tagBytes(tag + 33, 30), page);
    FAlbum = TagText(2, tagBytes(tag + 63, 30), page);
    FYear = TagText(3, QByteArrayView(reinterpret_cast<const char *>(tag + 93), 4), page);
    FComment = TagText(4, tagBytes(tag + 97, 30), page);
    FTrack = tag[126];
    FGenre = tag[127];
}

void TMPEGAudio::ReadID3v2Tag(Reader &reader)
{
    FID3v2 = ID3v2Tag::read(FID3v2Length, [&reader](char *buffer, qint64 length) {
        return reader.copy(0, buffer, length);
    });
}

QString TMPEGAudio::TagText(int field, QByteArrayView bytes, const CodePage &page)
{
    LastTagText &last = FLastTagTexts[field];
    if (last.size != bytes.size() || !(last.page == page) ||
        std::memcmp(last.bytes, bytes.data(), std::size_t(bytes.size())) != 0) {
        std::memcpy(last.bytes, bytes.data(), std::size_t(bytes.size())); // at most 30 bytes
        last.size = bytes.size();
        last.page = page;
        last.text = page.decode(bytes);
    }
    return last.text;
}

// File names are UTF-8 here (what QFile::encodeName makes of them, without its detour through
// the locale's converter). A plain ASCII name, the common case, is narrowed into a buffer the
// analyser keeps; the bytes handed out stay valid until the next call.
QByteArray TMPEGAudio::EncodedFileName()
{
    const auto *chars = reinterpret_cast<const char16_t *>(FFileName.constData());
    const std::size_t n = std::size_t(FFileName.size());
    // Two loops without an early exit: the compiler turns both into vector code.
    char16_t any = 0;
    for (std::size_t i = 0; i < n; ++i)
        any |= chars[i];
    if (any >= 0x80)
        return FFileName.toUtf8();
    FNameBytes.resize(n);
    char *bytes = FNameBytes.data();
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = char(chars[i]);
    return QByteArray::fromRawData(bytes, qsizetype(n));
}

bool TMPEGAudio::IsValid() const
{
    return FFileLength > 5 && FVersion > 0 && FLayer > 0 && FFileDate != 0 && FBitRate >= -1 &&
           FBitRate != 0 && FSampleRate > 0;
}

TMPEGAudio::ReadErrorAnswer TMPEGAudio::AskReadError()
{
    if (FOnReadError)
        return FOnReadError(*this);
    if (!FPrompts)
        return ReadErrorAnswer::Ignore;
    const QString text = (QStringLiteral("Error openning file: ") + FFileName).left(255);
    switch (FPrompts->message(Prompts::Icon::Error, QStringLiteral("Error"), text,
                              Prompts::Cancel | Prompts::Retry | Prompts::Ignore,
                              Prompts::Cancel)) {
    case Prompts::Retry:
        return ReadErrorAnswer::Retry;
    case Prompts::Ignore:
        return ReadErrorAnswer::Ignore;
    default:
        return ReadErrorAnswer::Cancel;
    }
}

void TMPEGAudio::SetUnknownArtist(const QString &text)
{
    FUnknownArtist = cutText(text, TextCapacity);
}

void TMPEGAudio::SetUnknownTitle(const QString &text)
{
    FUnknownTitle = cutText(text, TextCapacity);
}

QString TMPEGAudio::ValidText(const QString &yes, const QString &no) const
{
    return IsValid() ? yes : no;
}

QString TMPEGAudio::CopyrightText(const QString &yes, const QString &no) const
{
    return FCopyright ? yes : no;
}

QString TMPEGAudio::OriginalText(const QString &yes, const QString &no) const
{
    return FOriginal ? yes : no;
}

QString TMPEGAudio::ErrorProtText(const QString &yes, const QString &no) const
{
    return FErrorProt ? yes : no;
}

// Literal texts: handing them out allocates nothing.
QString TMPEGAudio::VersionText() const
{
    static const QString names[] = {QStringLiteral("Unknown"), QStringLiteral("1.0"),
                                    QStringLiteral("2.0"), QStringLiteral("2.5")};
    return names[FVersion & 3];
}

QString TMPEGAudio::LayerText() const
{
    static const QString names[] = {QStringLiteral("Unknown"), QStringLiteral("I"),
                                    QStringLiteral("II"), QStringLiteral("III")};
    return names[FLayer & 3];
}

QString TMPEGAudio::ModeText() const
{
    static const QString names[] = {QStringLiteral("Stereo"), QStringLiteral("Joint-Stereo"),
                                    QStringLiteral("Dual-Channel"),
                                    QStringLiteral("Single-Channel")};
    return names[FMode & 3];
}

QString TMPEGAudio::GenreText() const
{
    return Genres::name(FGenre);
}

QString TMPEGAudio::TimeParts::toString() const
{
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

TMPEGAudio::TimeParts TMPEGAudio::DurationTime() const
{
    return {FDuration / 3600, int((FDuration % 3600) / 60), int(FDuration % 60)};
}

QDateTime TMPEGAudio::FileDateTime() const
{
    if (FFileDate == 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(FFileDate);
}

QString TMPEGAudio::GetArtist() const
{
    return (HasTag() || FUnknownArtist.isEmpty()) ? FArtist : FUnknownArtist;
}

QString TMPEGAudio::GetTitle() const
{
    return (HasTag() || FUnknownTitle.isEmpty()) ? FTitle : FUnknownTitle;
}

void TMPEGAudio::SetArtist(const QString &text)
{
    FArtist = cutText(text, TextCapacity);
}

void TMPEGAudio::SetTitle(const QString &text)
{
    FTitle = cutText(text, TextCapacity);
}

void TMPEGAudio::SetAlbum(const QString &text)
{
    FAlbum = cutText(text, TextCapacity);
}

void TMPEGAudio::SetComment(const QString &text)
{
    FComment = cutText(text, TextCapacity);
}

void TMPEGAudio::SetYear(const QString &text)
{
    FYear = cutText(text, YearCapacity);
}

qint32 TMPEGAudio::WriteTag()
{
    if (FLoading)
        return -1;
    char tag[TagSize] = {};
    const auto put = [&tag, this](int offset, const QString &text, int capacity) {
        const QByteArray bytes = FTagCodePage.encode(text).left(capacity);
        std::memcpy(tag + offset, bytes.constData(), size_t(bytes.size()));
    };
    std::memcpy(tag, "TAG", 3);
    put(3, FTitle, TextCapacity);
    put(33, FArtist, TextCapacity);
    put(63, FAlbum, TextCapacity);
    put(93, FYear, YearCapacity);
    put(97, FComment, TextCapacity);
    tag[127] = char(FGenre);
    tag[126] = char(FTrack);

    const std::optional<qint32> result = editTagFile(
        QFile::encodeName(FFileName), [&tag](int fd, qint64 length, bool hasTag) -> qint32 {
            const qint64 at = hasTag ? length - TagSize : length;
            if (pwriteAll(fd, tag, TagSize, at))
                return 0;
            qint32 error = errno;
            // A half-appended tag would be taken for audio; cut it off again.
            if (!hasTag && ::ftruncate(fd, off_t(length)) != 0)
                error = errno;
            return error;
        });
    if (!result)
        return -1;
    LoadData();
    return *result;
}

qint32 TMPEGAudio::RemoveTag()
{
    if (FLoading)
        return -1;
    const std::optional<qint32> result =
        editTagFile(QFile::encodeName(FFileName), [](int fd, qint64 length, bool hasTag) -> qint32 {
            if (hasTag && ::ftruncate(fd, off_t(length - TagSize)) != 0)
                return errno;
            return 0;
        });
    if (!result)
        return -1;
    LoadData();
    return *result;
}
