#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

// A failed write of a settings file; what() names the file and the reason.
class IniFileError : public std::runtime_error
{
public:
    IniFileError(const QString &fileName, const QString &reason);
    const QString &fileName() const { return m_fileName; }

private:
    QString m_fileName;
};

// The key-value reader and writer of the settings file.
//
// Reading: a section line is "[name]", a key line is "key=value"; sections and keys are found
// without regard to case, blanks around names and values are not part of them, and the first
// occurrence wins (a key missing from the first of two equal sections is looked up in the
// next). Lines of any other form are skipped. CR LF, LF and CR all end a line; a UTF-8
// byte-order mark is skipped; the bytes are UTF-8 when valid, else Windows-1252. Text values
// are cut to 1023 characters. Integers are decimal or hexadecimal after "0x"/"0X" (hex gives
// the 32 bits, so 0xFFFFFFFF is -1); Booleans are integers, non-zero is true; a missing or
// non-numeric value gives the caller's default.
//
// Writing changes the lines in memory; save() writes them back. A written key replaces the line
// that read would find, a new key goes after the last non-blank line of its section, a missing
// section is appended; every other line keeps its bytes and its line end. Written lines end in
// CR LF and use the file's encoding (UTF-8 for a new file; a Windows-1252 file that must hold a
// character it cannot is converted to UTF-8 as a whole).
class IniFile
{
public:
    explicit IniFile(const QString &fileName = QString());

    // Reads the file. A missing or unreadable file reads as empty; returns whether it was read.
    bool load();
    // Takes the file's bytes from memory instead (tests, fuzzing).
    void setContents(const QByteArray &bytes);
    // The bytes save() would write.
    QByteArray contents() const;
    const QString &fileName() const { return m_fileName; }

    // One section as the file holds it: its name as written (trimmed) and the decoded lines up
    // to the next section line, without the header line and without line ends.
    struct Section
    {
        QString name;
        QStringList lines;
    };
    // Every section in file order; lines before the first section are not part of any.
    std::vector<Section> sections() const;

    bool contains(const QString &section, const QString &key) const;
    std::optional<QString> readString(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &def) const;
    std::optional<qint32> readInteger(const QString &section, const QString &key) const;
    qint32 readInteger(const QString &section, const QString &key, qint32 def) const;
    std::optional<bool> readBool(const QString &section, const QString &key) const;
    bool readBool(const QString &section, const QString &key, bool def) const;

    // A value holding CR or LF would split into lines of its own: throws std::invalid_argument.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint32 value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Writes the lines to the file whole (WholeFileWriter), so a failure keeps the old file byte
    // for byte. Throws IniFileError naming the file.
    void save() const;

    // The integer rule on its own: decimal, or "0x"/"0X" hexadecimal; nothing when not numeric.
    static std::optional<qint32> parseInteger(const QString &text);

private:
    struct Line
    {
        QByteArray bytes; // as in the file, without the line end
        QByteArray eol;   // "\r\n", "\n", "\r" or empty for a last line without one
        QString text;     // decoded
        enum class Kind { Other, Section, Key } kind = Kind::Other;
        QString name; // section or key name, trimmed
    };
    static Line makeLine(QByteArray bytes, QByteArray eol, QString text);
    enum class Encoding { Utf8, Windows1252 };

    struct Position
    {
        std::size_t sectionHeader = 0; // index of the "[section]" line
        std::optional<std::size_t> key;
        std::size_t lastNonBlank = 0; // where a new key of this section goes after
    };

    std::optional<QString> rawValue(const QString &section, const QString &key) const;
    std::optional<Position> find(const QString &section, const QString &key) const;
    QByteArray encode(const QString &text);
    void parse(const QByteArray &bytes);

    QString m_fileName;
    QByteArray m_bom;
    std::vector<Line> m_lines;
    Encoding m_encoding = Encoding::Utf8;
};
