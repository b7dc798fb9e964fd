// vplinq-mpeginfo [--json] FILE...
// Prints what the analyser finds in each MPEG audio file. Never asks anything: a file that
// cannot be analysed is answered with Ignore. Exits 1 when any file is not valid.

#include "mpeg/MPEGAudio.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The output of a run goes through one byte buffer, written out in large blocks: at tens of
// thousands of files, formatting through temporary strings cost more than the analysis. Every
// file has the same fields in the same order, and most fields hold the same value as in the
// file before (texts such as the unknown-artist text, version and mode, most numbers), so each
// field keeps its last value with its whole rendering (separator, key, value) and copies that
// when the value comes again.
class Output
{
public:
    explicit Output(bool json) : m_json(json) { m_bytes.resize(kBlock * 2); }
    ~Output() { write(); }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void beginFile(bool first)
    {
        m_field = 0;
        if (!m_json && !first)
            m_used = std::size_t(put(room(1), "\n") - m_bytes.data());
    }

    void endFile()
    {
        m_used =
            std::size_t(put(room(2), m_json ? std::string_view("}\n") : "\n") - m_bytes.data());
        if (m_used >= kBlock)
            write();
    }

    void text(std::string_view key, const QString &value)
    {
        Field &f = next(key);
        // The kept copy holds its characters: while it lives they are neither freed nor
        // changed, so the same characters at the same place are the same text.
        if (f.rendered && value.constData() == f.text.constData() &&
            value.size() == f.text.size()) {
            copy(f);
            return;
        }
        // Worst case per UTF-16 unit: a six-byte escape (or three bytes of UTF-8).
        char *p = begin(f, 2 + 6 * std::size_t(value.size()));
        if (m_json)
            *p++ = '"';
        p = escaped(p, value);
        if (m_json)
            *p++ = '"';
        end(f, p);
        f.text = value;
    }

    void number(std::string_view key, qint64 value)
    {
        Field &f = next(key);
        if (f.rendered && value == f.number) {
            copy(f);
            return;
        }
        char *p = begin(f, 24);
        end(f, std::to_chars(p, p + 24, value).ptr);
        f.number = value;
    }

    void flag(std::string_view key, bool value)
    {
        Field &f = next(key);
        if (f.rendered && qint64(value) == f.number) {
            copy(f);
            return;
        }
        end(f, put(begin(f, 5), value ? std::string_view("true") : "false"));
        f.number = value;
    }

    void write()
    {
        if (m_used > 0)
            std::fwrite(m_bytes.data(), 1, m_used, stdout);
        m_used = 0;
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;

    struct Field
    {
        std::string key;   // what goes before the value: the field before's end, the key
        std::string bytes; // key and value, as last written
        QString text;      // the last value of a text field
        qint64 number = 0; // the last value of a number or flag field
        bool rendered = false;
    };

    Field &next(std::string_view key)
    {
        const std::size_t index = m_field++;
        if (index == m_fields.size()) [[unlikely]]
            add(key);
        return m_fields[index];
    }

    void add(std::string_view key)
    {
        Field f;
        const bool first = m_fields.empty();
        if (m_json)
            f.key.append(first ? "{\"" : ", \"").append(key).append("\": ");
        else
            f.key.append(first ? "" : "\n").append(key).append(": ");
        m_fields.push_back(std::move(f));
    }

    void copy(const Field &f)
    {
        m_used = std::size_t(put(room(f.bytes.size()), f.bytes) - m_bytes.data());
    }

    // Where the value of a new rendering goes, with room for at most n bytes of it.
    char *begin(const Field &f, std::size_t n) { return put(room(f.key.size() + n), f.key); }

    void end(Field &f, const char *p)
    {
        const char *start = m_bytes.data() + m_used;
        f.bytes.assign(start, std::size_t(p - start));
        f.rendered = true;
        m_used = std::size_t(p - m_bytes.data());
    }

    // A pointer to at least n free bytes at the end of what was written.
    char *room(std::size_t n)
    {
        if (m_used + n > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, m_used + n));
        return m_bytes.data() + m_used;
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
            // Most text is plain ASCII: blocks of it are copied without a test per character.
            while (n - i >= kPlainBlock && plainBlock(chars + i)) {
                for (qsizetype k = 0; k < kPlainBlock; ++k)
                    p[k] = char(chars[i + k]);
                p += kPlainBlock;
                i += kPlainBlock;
            }
            if (i == n)
                break;
            const char16_t c = chars[i];
            if (isPlain(c)) {
                *p++ = char(c);
                ++i;
            } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == '\\' || c == '"') {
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

    static constexpr qsizetype kPlainBlock = 8;

    static bool isPlain(char16_t c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '"'; }

    // Whether a block holds only characters written as they are; no early exit, so the
    // compiler can test the whole block at once.
    static bool plainBlock(const char16_t *c)
    {
        bool plain = true;
        for (qsizetype k = 0; k < kPlainBlock; ++k)
            plain &= isPlain(c[k]);
        return plain;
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
    std::size_t m_field = 0;
    std::vector<Field> m_fields; // in the order of the calls for a file
    std::string m_bytes;
    std::size_t m_used = 0;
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

} // namespace

// No QCoreApplication: the analyser needs none, and its set-up is a large part of a short run.
// Arguments are decoded as the file system names them.
int main(int argc, char **argv)
{
    int first = 1;
    bool json = false;
    if (first < argc && std::strcmp(argv[first], "--json") == 0) {
        json = true;
        ++first;
    }
    if (first < argc && std::strcmp(argv[first], "--") == 0)
        ++first;
    if (first >= argc) {
        std::fputs("usage: vplinq-mpeginfo [--json] FILE...\n", stderr);
        return 2;
    }

    bool allValid = true;
    TMPEGAudio mpeg; // no prompts: every read error is answered with Ignore
    {
        Output out(json);
        for (int i = first; i < argc; ++i) {
            mpeg.SetFileName(QFile::decodeName(argv[i]));
            allValid = allValid && mpeg.IsValid();
            out.beginFile(i == first);
            printFields(out, mpeg);
            out.endFile();
        }
    }
    std::fflush(stdout);
    return allValid ? 0 : 1;
}
