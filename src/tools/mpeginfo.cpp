// vplinq-mpeginfo [--json] [--id3v2] FILE...
// Prints what the analyser finds in each MPEG audio file. Never asks anything: a file that
// cannot be analysed is answered with Ignore. Exits 1 when any file is not valid. A folder gets
// no fields, only a line on stderr that it is one. The JSON form adds an "ID3v2" object for a
// file with an ID3v2 tag; the text form adds its lines with --id3v2.

#include "base/OwnDescriptorTable.h"
#include "mpeg/MPEGAudio.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The output of a run goes through one byte buffer, written out in large blocks: at tens of
// thousands of files, formatting through temporary strings cost more than the analysis. Every
// file has the same fields in the same order, so what goes before each value (the end of the
// field before, the key) is put together once, for the first file, in a block of fixed size
// that is copied whole: the buffer always has that much room beyond what is written.
class Output
{
public:
    // With memory, the bytes go there instead of to stdout.
    explicit Output(bool json, std::string *memory = nullptr) : m_json(json), m_memory(memory)
    {
        m_bytes.resize(kBlock * 2);
        m_end = m_bytes.data();
    }
    ~Output() { write(); }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void beginFile(bool first)
    {
        m_field = 0;
        if (!m_json && !first)
            *room(1)++ = '\n';
    }

    void endFile()
    {
        char *&p = room(2);
        if (m_json)
            *p++ = '}';
        *p++ = '\n';
        if (used() >= kBlock)
            write();
    }

    void text(std::string_view key, const QString &value)
    {
        // Worst case per UTF-16 unit: a six-byte escape (or three bytes of UTF-8).
        char *&p = room(kRenderedSize + 6 * std::size_t(value.size()));
        putKey(p, key);
        Rendered *kept = nullptr;
        if (!value.data_ptr().isMutable() && !value.isEmpty()) {
            kept = &m_rendered[slotOf(value.constData())];
            if (kept->chars == value.constData() && kept->size == value.size()) {
                std::memcpy(p, kept->bytes, kRenderedSize);
                p += kept->length;
                return;
            }
        }
        char *start = p;
        if (m_json)
            *p++ = '"';
        p = escaped(p, value);
        if (m_json)
            *p++ = '"';
        if (kept && std::size_t(p - start) <= kRenderedSize) {
            kept->chars = value.constData();
            kept->size = value.size();
            kept->length = std::size_t(p - start);
            std::memcpy(kept->bytes, start, kept->length);
        }
    }

    Q_ALWAYS_INLINE void number(std::string_view key, qint64 value)
    {
        char *&p = room(24);
        putKey(p, key);
        if (quint64(value) < 10)
            *p++ = char('0' + value);
        else
            p = std::to_chars(p, p + 24, value).ptr;
    }

    Q_ALWAYS_INLINE void flag(std::string_view key, bool value)
    {
        char *&p = room(8);
        putKey(p, key);
        std::memcpy(p, value ? "true\0\0\0\0" : "false\0\0\0", 8);
        p += value ? 4 : 5;
    }

    // The fields of an ID3v2 tag, after the fixed fields of a file: written out in full each
    // time, as only some files have them.
    void id3v2(const ID3v2Tag &tag)
    {
        using namespace std::string_view_literals;
        char *&p = room(16);
        p = put(p, m_json ? ", \"ID3v2\": {"sv : "\n"sv);
        bool first = true;
        const auto key = [&](std::string_view name, std::size_t more) -> char *& {
            char *&q = room(32 + more);
            if (m_json)
                q = put(put(put(q, first ? "\""sv : ", \""sv), name), "\": "sv);
            else
                q = put(put(put(q, first ? "ID3v2."sv : "\nID3v2."sv), name), ": "sv);
            first = false;
            return q;
        };
        const auto textField = [&](std::string_view name, const QString &value) {
            char *&q = key(name, 2 + 6 * std::size_t(value.size()));
            if (m_json)
                *q++ = '"';
            q = escaped(q, value);
            if (m_json)
                *q++ = '"';
        };
        const auto numberField = [&](std::string_view name, qint64 value) {
            char *&q = key(name, 24);
            q = std::to_chars(q, q + 24, value).ptr;
        };
        numberField("Version"sv, tag.version);
        textField("Title"sv, tag.title);
        textField("Artist"sv, tag.artist);
        textField("Album"sv, tag.album);
        numberField("Year"sv, tag.year);
        numberField("Track"sv, tag.track);
        textField("Genre"sv, tag.genre);
        textField("Comment"sv, tag.comment);
        if (m_json)
            *room(1)++ = '}';
    }

    void write()
    {
        if (used() > 0 && m_memory)
            m_memory->append(m_bytes.data(), used());
        else if (used() > 0)
            std::fwrite(m_bytes.data(), 1, used(), stdout);
        m_end = m_bytes.data();
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    static constexpr std::size_t kKeySize = 32; // the longest, ", "FirstFramePos": ", takes 19

    // Texts without storage of their own are literals ("[notag]", "Ignore", the version, layer
    // and mode names): they never change and come again in file after file, so their
    // renderings are kept, found by where their characters are.
    static constexpr std::size_t kRenderedSize = 48;
    struct Rendered
    {
        const QChar *chars = nullptr;
        qsizetype size = 0;
        char bytes[kRenderedSize];
        std::size_t length = 0;
    };
    static std::size_t slotOf(const QChar *chars)
    {
        return std::size_t((quintptr(chars) * 0x9E3779B97F4A7C15ull) >> 58); // 0 to 63
    }

    struct Key
    {
        char bytes[kKeySize];
        std::size_t size;
    };

    std::size_t used() const { return std::size_t(m_end - m_bytes.data()); }

    // The end of what was written, with at least n bytes and a key block free behind it.
    Q_ALWAYS_INLINE char *&room(std::size_t n)
    {
        n += kKeySize;
        if (used() + n > m_bytes.size()) {
            const std::size_t at = used();
            m_bytes.resize(std::max(m_bytes.size() * 2, at + n));
            m_end = m_bytes.data() + at;
        }
        return m_end;
    }

    Q_ALWAYS_INLINE void putKey(char *&p, std::string_view key)
    {
        const std::size_t index = m_field++;
        if (index == m_keys.size()) [[unlikely]]
            addKey(key);
        const Key &k = m_keys[index];
        std::memcpy(p, k.bytes, kKeySize);
        p += k.size;
    }

    void addKey(std::string_view key)
    {
        std::string made;
        if (m_json)
            made.append(m_keys.empty() ? "{\"" : ", \"").append(key).append("\": ");
        else
            made.append(m_keys.empty() ? "" : "\n").append(key).append(": ");
        Q_ASSERT(made.size() <= kKeySize);
        Key k{};
        k.size = std::min(made.size(), kKeySize);
        std::memcpy(k.bytes, made.data(), k.size);
        m_keys.push_back(k);
    }

    static char *put(char *p, std::string_view text)
    {
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }

    static char *hex(char *p, char16_t c, int width)
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        for (int shift = 4 * (width - 1); shift >= 0; shift -= 4)
            *p++ = kDigits[(c >> shift) & 15];
        return p;
    }

    // Control characters are escaped (JSON's escapes, or \xNN in the text form, so one field
    // stays on one line); other text is UTF-8. Runs of non-ASCII text are converted as a whole,
    // so surrogate pairs stay together.
    char *escaped(char *p, const QString &value) const
    {
        const char16_t *chars = reinterpret_cast<const char16_t *>(value.constData());
        const qsizetype n = value.size();
        qsizetype i = 0;
        while (i < n) {
            const qsizetype plain = copyPlain(p, chars + i, n - i);
            p += plain;
            i += plain;
            if (i == n)
                break;
            const char16_t c = chars[i];
            if (c < 0xA0) {
                p = escapeOne(p, c);
                ++i;
            } else {
                qsizetype end = i + 1;
                while (end < n && chars[end] >= 0xA0)
                    ++end;
                const QByteArray utf8 = QStringView(chars + i, end - i).toUtf8();
                p = put(p, std::string_view(utf8.constData(), std::size_t(utf8.size())));
                i = end;
            }
        }
        return p;
    }

    static bool isPlain(char16_t c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '"'; }

    // Copies the leading characters that are written as they are; returns how many. Most text
    // is plain ASCII: it goes eight characters at a time where the processor allows.
    static qsizetype copyPlain(char *p, const char16_t *c, qsizetype n)
    {
        qsizetype i = 0;
#if defined(__SSE2__)
        const __m128i low = _mm_set1_epi16(0x20);
        const __m128i high = _mm_set1_epi16(0x7E);
        const __m128i backslash = _mm_set1_epi16('\\');
        const __m128i quote = _mm_set1_epi16('"');
        for (; n - i >= 8; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i));
            // Signed compares: units from 0x8000 up count as below 0x20, so as not plain.
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi16(v, low), _mm_cmpgt_epi16(v, high)),
                _mm_or_si128(_mm_cmpeq_epi16(v, backslash), _mm_cmpeq_epi16(v, quote)));
            if (_mm_movemask_epi8(special) != 0)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(p + i), _mm_packus_epi16(v, v));
        }
#endif
        for (; i < n && isPlain(c[i]); ++i)
            p[i] = char(c[i]);
        return i;
    }

    char *escapeOne(char *p, char16_t c) const
    {
        if (!m_json) {
            if (c == '"')
                return put(p, "\"");
            if (c == '\\')
                return put(p, "\\\\");
            return hex(put(p, "\\x"), c, 2);
        }
        switch (c) {
        case '"':
            return put(p, "\\\"");
        case '\\':
            return put(p, "\\\\");
        case '\n':
            return put(p, "\\n");
        case '\r':
            return put(p, "\\r");
        case '\t':
            return put(p, "\\t");
        default:
            return hex(put(p, "\\u"), c, 4);
        }
    }

    bool m_json;
    std::string *m_memory;
    std::size_t m_field = 0;
    std::vector<Key> m_keys; // in the order of the fields of a file
    std::array<Rendered, 64> m_rendered{};
    std::string m_bytes;
    char *m_end = nullptr;
};

void printFields(Output &out, const TMPEGAudio &mpeg)
{
    using namespace std::string_view_literals;
    out.text("Header"sv, mpeg.Header());
    out.text("Title"sv, mpeg.Title());
    out.text("Artist"sv, mpeg.Artist());
    out.text("Album"sv, mpeg.Album());
    out.text("Year"sv, mpeg.Year());
    out.text("Comment"sv, mpeg.Comment());
    out.number("Genre"sv, mpeg.Genre());
    out.number("Track"sv, mpeg.Track());
    out.number("Duration"sv, mpeg.Duration());
    out.number("FileLength"sv, mpeg.FileLength());
    out.number("Version"sv, mpeg.Version());
    out.number("Layer"sv, mpeg.Layer());
    out.number("SampleRate"sv, mpeg.SampleRate());
    out.number("BitRate"sv, mpeg.BitRate());
    out.number("Mode"sv, mpeg.Mode());
    out.flag("Copyright"sv, mpeg.Copyright());
    out.flag("Original"sv, mpeg.Original());
    out.flag("ErrorProt"sv, mpeg.ErrorProt());
    out.number("Padding"sv, mpeg.Padding() ? 1 : 0);
    out.number("FrameLength"sv, mpeg.FrameLength());
    out.text("FileName"sv, mpeg.FileName());
    out.number("FileDate"sv, mpeg.FileDate());
    out.text("VolumeLabel"sv, mpeg.VolumeLabel());
    out.text("UnknownArtist"sv, mpeg.UnknownArtist());
    out.text("UnknownTitle"sv, mpeg.UnknownTitle());
    out.text("OnReadError"sv, QStringLiteral("Ignore"));
    out.number("FirstFramePos"sv, mpeg.FirstFramePos());
    out.text("VersionText"sv, mpeg.VersionText());
    out.text("LayerText"sv, mpeg.LayerText());
    out.text("ModeText"sv, mpeg.ModeText());
    out.text("GenreText"sv, mpeg.GenreText());
    out.flag("HasTag"sv, mpeg.HasTag());
    out.flag("IsValid"sv, mpeg.IsValid());
    out.number("Result"sv, mpeg.LastResult());
    out.number("AttemptResult"sv, mpeg.AttemptResult());
}

// Prints the fields of names[from, to) through out; folders are reported with say(index).
// False when any file is not valid.
template <typename Say>
bool analyse(TMPEGAudio &mpeg, Output &out, const std::vector<std::string_view> &names,
             std::size_t from, std::size_t to, bool &firstBlock, bool showID3v2, Say say)
{
    bool allValid = true;
    for (std::size_t i = from; i < to; ++i) {
        const QString name = QString::fromUtf8(names[i].data(), qsizetype(names[i].size()));
        mpeg.SetFileName(name);
        // The analyser calls a folder not found; say what it is instead. Asked only of what
        // failed, so valid files cost no second look.
        if (!mpeg.IsValid() && QFileInfo(name).isDir()) {
            say(i);
            allValid = false;
            continue;
        }
        allValid = allValid && mpeg.IsValid();
        out.beginFile(firstBlock);
        firstBlock = false;
        printFields(out, mpeg);
        if (showID3v2 && mpeg.ID3v2())
            out.id3v2(*mpeg.ID3v2());
        out.endFile();
    }
    return allValid;
}

// The files of a long run are taken in parts. The main thread reads and prints them in order;
// a worker reads and formats into memory the odd parts ahead of it, one part ahead at most, so
// the work is done on two processors and the output stays in the order of the names. A part
// the worker has not started when the main thread comes to it, as before the worker's thread
// first runs, the main thread reads itself: it never waits for work not begun.
constexpr std::size_t kPart = 256;

// What a worker made of one part: its output, and where in it a folder was met.
struct Part
{
    std::string bytes;
    std::vector<std::pair<std::size_t, std::size_t>> folders; // offset, index of the name
    bool allValid = true;
};

class PartWorker
{
public:
    PartWorker(const std::vector<std::string_view> &names, bool showID3v2, bool json)
        : m_names(names), m_showID3v2(showID3v2), m_json(json),
          m_states((names.size() + kPart - 1) / kPart, State::Open), m_parts(m_states.size()),
          m_thread([this] { work(); })
    {
    }
    ~PartWorker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
    }

    std::size_t parts() const { return m_states.size(); }

    // Called for each part in order: true when the main thread is to read the part itself,
    // else the worker's part is waited for and handed over.
    bool claim(std::size_t index, Part &part)
    {
        std::unique_lock lock(m_mutex);
        m_current = index;
        m_changed.notify_all(); // the window ahead moved
        if (m_states[index] == State::Open) {
            m_states[index] = State::Main;
            return true;
        }
        m_changed.wait(lock, [&] { return m_states[index] == State::Done; });
        part = std::move(m_parts[index]);
        return false;
    }

private:
    enum class State : unsigned char { Open, Main, Worker, Done };

    // The odd part right after the main thread's, if it is still open.
    std::size_t next() const
    {
        const std::size_t index = m_current % 2 == 0 ? m_current + 1 : m_current + 2;
        return index < m_states.size() && m_states[index] == State::Open ? index : m_states.size();
    }

    void work()
    {
        OwnDescriptorTable::take();
        TMPEGAudio mpeg;
        if (m_showID3v2)
            mpeg.SetReadID3v2(ID3v2Use::Preferred);
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] {
                return m_stopping || next() < m_states.size() || m_current + 1 >= m_states.size();
            });
            const std::size_t index = next();
            if (m_stopping || index >= m_states.size())
                return;
            m_states[index] = State::Worker;
            lock.unlock();
            Part part;
            {
                Output out(m_json, &part.bytes);
                bool firstBlock = true;
                const std::size_t from = index * kPart;
                part.allValid =
                    analyse(mpeg, out, m_names, from, std::min(m_names.size(), from + kPart),
                            firstBlock, m_showID3v2, [&](std::size_t name) {
                                out.write();
                                part.folders.emplace_back(part.bytes.size(), name);
                            });
            }
            lock.lock();
            m_parts[index] = std::move(part);
            m_states[index] = State::Done;
            m_changed.notify_all();
        }
    }

    const std::vector<std::string_view> &m_names;
    bool m_showID3v2;
    bool m_json;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<State> m_states; // per part, under m_mutex
    std::vector<Part> m_parts;   // the worker's, until handed over
    std::size_t m_current = 0;   // the part the main thread is at
    bool m_stopping = false;
    std::jthread m_thread; // last: joined before the rest goes
};

// Writes out a part a worker made. It was formatted as if it came first: the separator before
// its first file goes in here, after what was said of folders before that file.
template <typename Say> void printPart(const Part &part, bool json, bool &firstBlock, Say say)
{
    bool separate = !json && !firstBlock;
    std::size_t at = 0;
    const auto upTo = [&](std::size_t end) {
        if (end <= at)
            return;
        if (separate)
            std::fputc('\n', stdout);
        separate = false;
        std::fwrite(part.bytes.data() + at, 1, end - at, stdout);
        at = end;
    };
    for (const auto &[offset, index] : part.folders) {
        upTo(offset);
        say(index);
    }
    upTo(part.bytes.size());
    firstBlock = firstBlock && part.bytes.empty();
}

constexpr const char *kUsage =
    "usage: vplinq-mpeginfo [--json] [--id3v2] [--] FILE...\n"
    "       vplinq-mpeginfo --help\n"
    "\n"
    "Prints what VPlinq's MPEG analyser finds in each FILE: the ID3v1 tag, the first frame\n"
    "header, the play time and the load's result, one \"Key: value\" line each and a blank\n"
    "line between files.\n"
    "\n"
    "  --json  one JSON object per file and line, with the same keys and, for a file\n"
    "          with an ID3v2 tag, an \"ID3v2\" object of its fields\n"
    "  --id3v2 the text form also shows a file's ID3v2 tag, as ID3v2.Title: lines\n"
    "  --      the names that follow are files, also when they begin with \"-\"\n"
    "  --help  prints this text\n"
    "\n"
    "Exit status: 0 when every FILE is valid MPEG audio, 1 when any is not (a folder is\n"
    "not), 2 on a usage error.\n";

} // namespace

// No QCoreApplication: the analyser needs none, and its set-up is a large part of a short run.
// Arguments are decoded as the file system names them (UTF-8, as QFile::decodeName would).
int main(int argc, char **argv)
{
    int first = 1;
    bool json = false;
    bool id3v2 = false;
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--json") == 0)
            json = true;
        else if (std::strcmp(argv[first], "--id3v2") == 0)
            id3v2 = true;
        else
            break;
    }
    if (first < argc && std::strcmp(argv[first], "--") == 0)
        ++first;
    if (first >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const bool showID3v2 = json || id3v2;
    const std::vector<std::string_view> names(argv + first, argv + argc);
    bool allValid = true;
    {
        Output out(json);
        bool firstBlock = true;
        const auto say = [&](std::size_t index) {
            out.write();
            std::fflush(stdout);
            std::fprintf(stderr, "vplinq-mpeginfo: %s: is a folder\n", argv[first + int(index)]);
        };
        TMPEGAudio mpeg; // no prompts: every read error is answered with Ignore
        if (showID3v2)
            mpeg.SetReadID3v2(ID3v2Use::Preferred);
        std::optional<PartWorker> worker;
        if (names.size() >= 2 * kPart) {
            try {
                worker.emplace(names, showID3v2, json);
            } catch (const std::system_error &) {
                // No second thread to be had: this one reads every file.
            }
        }
        if (!worker) {
            allValid = analyse(mpeg, out, names, 0, names.size(), firstBlock, showID3v2, say);
        } else {
            for (std::size_t index = 0; index < worker->parts(); ++index) {
                Part part;
                if (worker->claim(index, part)) {
                    const std::size_t from = index * kPart;
                    allValid = analyse(mpeg, out, names, from, std::min(names.size(), from + kPart),
                                       firstBlock, showID3v2, say) &&
                               allValid;
                } else {
                    out.write();
                    printPart(part, json, firstBlock, say);
                    allValid = allValid && part.allValid;
                }
            }
        }
    }
    std::fflush(stdout);
    return allValid ? 0 : 1;
}
