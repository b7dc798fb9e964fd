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

namespace {

// The output of a run goes through one byte buffer, written out in large blocks: at tens of
// thousands of files, formatting through temporary strings cost more than the analysis.
class Output
{
public:
    explicit Output(bool json) : m_json(json) { m_bytes.resize(kBlock * 2); }
    ~Output() { write(); }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void beginFile(bool first)
    {
        m_firstField = true;
        char *p = room(2);
        if (m_json)
            *p++ = '{';
        else if (!first)
            *p++ = '\n';
        m_used = std::size_t(p - m_bytes.data());
    }

    void endFile()
    {
        if (m_json)
            m_used = std::size_t(put(room(2), "}\n") - m_bytes.data());
        if (m_used >= kBlock)
            write();
    }

    void text(std::string_view key, const QString &value)
    {
        // Worst case per UTF-16 unit: a six-byte escape (or three bytes of UTF-8).
        char *p = field(room(key.size() + 8 + 6 * std::size_t(value.size())), key);
        if (m_json)
            *p++ = '"';
        p = escaped(p, value);
        if (m_json)
            *p++ = '"';
        endField(p);
    }

    void number(std::string_view key, qint64 value)
    {
        char *p = field(room(key.size() + 32), key);
        p = std::to_chars(p, p + 24, value).ptr;
        endField(p);
    }

    void flag(std::string_view key, bool value)
    {
        char *p = field(room(key.size() + 16), key);
        endField(put(p, value ? std::string_view("true") : std::string_view("false")));
    }

    void write()
    {
        if (m_used > 0)
            std::fwrite(m_bytes.data(), 1, m_used, stdout);
        m_used = 0;
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;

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

    char *field(char *p, std::string_view key)
    {
        if (m_json) {
            if (!m_firstField)
                p = put(p, ", ");
            *p++ = '"';
            p = put(p, key);
            p = put(p, "\": ");
        } else {
            p = put(p, key);
            p = put(p, ": ");
        }
        m_firstField = false;
        return p;
    }

    void endField(char *p)
    {
        if (!m_json)
            *p++ = '\n';
        m_used = std::size_t(p - m_bytes.data());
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
            const char16_t c = chars[i];
            if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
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
    bool m_firstField = true;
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
