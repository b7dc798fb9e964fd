#include "songs/PlaylistReader.h"
#include "base/FileNames.h"

#include "base/BusyCursor.h"
#include "base/EventPump.h"
#include "base/FileNames.h"
#include "base/IntegerText.h"
#include "base/ProgressGauge.h"
#include "base/Prompts.h"
#include "base/TextLineReader.h"
#include "songs/PlsEntries.h"
#include "songs/SongLists.h"
#include "songs/TagPrefetcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kExtM3u = QStringLiteral("#EXTM3U");
const QString kPlaylist = QStringLiteral("[playlist]");
const QString kExtInf = QStringLiteral("#EXTINF:");
const QString kFile = QStringLiteral("FILE");
const QString kTitle = QStringLiteral("TITLE");

// Case folding keeps the length, so texts of other lengths need no comparing at all (most
// lines of a long playlist are no header).
bool isHeader(const QString &line, const QString &header)
{
    return line.size() == header.size() && line.compare(header, Qt::CaseInsensitive) == 0;
}

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// The value of a PLS key line: the text after the first "=", trimmed, with one more leading "="
// removed.
QString plsValue(const QString &line, qsizetype eq)
{
    QString value = PlaylistReader::trimBlanks(line.mid(eq + 1));
    if (value.startsWith(QLatin1Char('=')))
        value = PlaylistReader::trimBlanks(value.mid(1));
    return value;
}

// The local file a "file:" URI names (empty host or "localhost"), percent-decoded as UTF-8;
// empty for anything else.
QString localFileOf(const QString &name)
{
    if (!name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return {};
    const QUrl url(name);
    if (!url.isValid() || url.hasQuery() || url.hasFragment())
        return {};
    const QString host = url.host();
    if (!host.isEmpty() && host != QLatin1String("localhost"))
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return {};
    return path;
}

// Where the comma ends "#EXTINF:" text as other players write it: a length that may have a
// fraction ("2.5"), then blank-separated key="value" attributes (values may hold commas), then
// blanks and the comma. -1 when the text has another shape.
qsizetype extinfAttributesEnd(QStringView text)
{
    const qsizetype n = text.size();
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype i = 0;
    while (i < n && !isBlank(text.at(i)) && text.at(i) != QLatin1Char(','))
        ++i;
    const QStringView length = text.left(i);
    if (!PlaylistReader::isInteger(length)) {
        // Sign, digits, a point, digits: at least one digit, and the point.
        qsizetype j = length.startsWith(QLatin1Char('-')) || length.startsWith(QLatin1Char('+'));
        qsizetype digits = 0;
        bool point = false;
        for (; j < length.size(); ++j) {
            if (isDigit(length.at(j)))
                ++digits;
            else if (length.at(j) == QLatin1Char('.') && !point)
                point = true;
            else
                return -1;
        }
        if (!point || digits == 0)
            return -1;
    }
    for (;;) {
        const qsizetype blanks = i;
        while (i < n && isBlank(text.at(i)))
            ++i;
        if (i >= n)
            return -1;
        if (text.at(i) == QLatin1Char(','))
            return i;
        if (i == blanks)
            return -1; // an attribute must stand apart from what comes before it
        const qsizetype key = i;
        while (i < n && !isBlank(text.at(i)) && text.at(i) != QLatin1Char('=') &&
               text.at(i) != QLatin1Char('"') && text.at(i) != QLatin1Char(','))
            ++i;
        if (i == key || i + 1 >= n || text.at(i) != QLatin1Char('=') ||
            text.at(i + 1) != QLatin1Char('"'))
            return -1;
        const qsizetype close = text.indexOf(QLatin1Char('"'), i + 2);
        if (close < 0)
            return -1;
        i = close + 1;
    }
}

enum class Opened { Ok, NotRegular, Failed };

// Opens without blocking on a FIFO and checks the type on the open descriptor, so nothing can
// swap a FIFO in between a check and the open.
Opened openRegular(const QString &fileName, QFile &file)
{
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Opened::NotRegular : Opened::Failed;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Opened::NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Opened::Failed;
    }
    return Opened::Ok;
}

} // namespace

PlaylistReader::PlaylistReader(SongLists &lists, Prompts &prompts, QString &lastPlaylist)
    : m_lists(lists), m_prompts(prompts), m_lastPlaylist(lastPlaylist)
{
}

QString PlaylistReader::trimBlanks(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line.at(begin)))
        ++begin;
    while (end > begin && isBlank(line.at(end - 1)))
        --end;
    if (begin == 0 && end == line.size())
        return line;
    return line.mid(begin, end - begin);
}

bool PlaylistReader::isInteger(QStringView text)
{
    return IntegerText::parse(text).has_value();
}

QString PlaylistReader::extinfTitle(const QString &text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return text;
    if (isInteger(QStringView(trimBlanks(text.left(comma)))))
        return text.mid(comma + 1);
    if (const qsizetype end = extinfAttributesEnd(text); end >= 0)
        return text.mid(end + 1);
    return text;
}

PlaylistReader::FoundSong PlaylistReader::findSong(const QString &name,
                                                   const QString &baseFolder) const
{
    const auto lookUp = [&baseFolder](const QString &candidate) -> FoundSong {
        // No file name holds a NUL; Qt would only warn about it.
        if (candidate.isEmpty() || candidate.contains(QChar(0)))
            return {};
        // A clean absolute name, the common case, is its own full name: one stat, no QFileInfo.
        const auto full = [](const QString &path) -> FoundSong {
            if (FileNames::isCleanAbsolute(path))
                return {path, true};
            return {QDir::cleanPath(QFileInfo(path).absoluteFilePath()), false};
        };
        if (FileNames::isRegularFile(candidate))
            return full(candidate);
        const QString there = baseFolder + candidate;
        if (FileNames::isRegularFile(there))
            return full(there);
        return {};
    };
    if (const QString local = localFileOf(name); !local.isEmpty()) {
        if (FileNames::isRegularFile(local)) {
            const QString clean = QDir::cleanPath(local);
            return {clean, clean == local};
        }
    }
    FoundSong found = lookUp(name);
    if (found.name.isEmpty() && name.contains(QLatin1Char('\\'))) {
        QString slashed = name;
        slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
        found = lookUp(slashed);
    }
    return found;
}

bool PlaylistReader::addPlsEntries(PlsEntries &pls, bool atEnd)
{
    std::optional<PlsEntries::Entry> entry = pls.takeReady();
    while (entry) {
        if (m_pump && m_pump->isEnding())
            return false;
        // A titled entry is named by its title (its file name when the title is empty); one
        // without a title is named as a song line without one.
        if (entry->title)
            m_lists.addSongEntry(SongLists::Target::Available, entry->fileName, *entry->title,
                                 false);
        else
            m_lists.addSongEntry(SongLists::Target::Available, entry->fileName, {}, m_useId3Tags);
        entry = pls.takeReady();
        // Within the file the line's own pump follows the last entry.
        if ((entry || atEnd) && m_pump)
            m_pump->pump();
    }
    return true;
}

void PlaylistReader::setPercent(int percent)
{
    if (m_gauge && percent != m_percent)
        m_gauge->setPercent(percent);
    m_percent = percent;
}

PlaylistReader::Result PlaylistReader::ReadPlaylist(const QString &fileName, bool clearFirst)
{
    if (fileName.isEmpty() || fileName.contains(QChar(0)) || !QFileInfo(fileName).isFile())
        return Result::NotFound;

    QFile file;
    switch (openRegular(fileName, file)) {
    case Opened::NotRegular:
        return Result::NotFound;
    case Opened::Failed:
        m_prompts.error(QStringLiteral("Open-Error"),
                        QStringLiteral("Can't open the chosen Playlistfile..."));
        return Result::OpenFailed;
    case Opened::Ok:
        break;
    }

    // The first pass counts the lines for the gauge and finds the first line that says what
    // kind of file this is; nothing of the file is kept. The second pass reads it.
    const int fd = file.handle();
    qsizetype lineCount = 0;
    qsizetype candidateCount = 0;
    QString firstLine;
    QString readError;
    // A file that takes long to read gives the window its turn while it is counted, too.
    BusyCursor busy;
    {
        TextLineReader counter(fd);
        counter.setEventPump(m_pump);
        while (counter.next()) {
            ++lineCount;
            const int first = counter.firstNonBlank();
            if (first < 0)
                continue;
            if (first != '#')
                ++candidateCount;
            if (firstLine.isEmpty())
                firstLine = trimBlanks(counter.text());
        }
        readError = counter.errorString();
    }

    if (m_pump && m_pump->isEnding())
        return Result::Stopped;
    if (clearFirst)
        m_lists.available().clear();
    ++m_depth;
    m_percent = -1;
    setPercent(0);
    if (m_gauge)
        m_gauge->showGauge();

    const QFileInfo info(fileName);
    m_lastPlaylist = QDir::cleanPath(info.absoluteFilePath());
    const QString baseFolder = FileNames::withTrailingSlash(QDir::cleanPath(info.absolutePath()));

    // Tags of the songs ahead are read on worker threads when this file reads tags at all: PLS
    // never does, extended M3U with titles only with "use ID3-Tag's" on. A second reader walks
    // ahead of the first and hands the song lines it meets to the workers.
    const bool readsTags = firstLine.compare(kPlaylist, Qt::CaseInsensitive) != 0 &&
                           (m_useId3Tags || firstLine.compare(kExtM3u, Qt::CaseInsensitive) != 0);
    TagPrefetcher prefetch(
        m_lists, readsTags ? candidateCount : 0,
        [this, &baseFolder](const QString &line) {
            // A clean absolute name is read as it stands, without a look-up of its own: the
            // worker's analyser checks the file as it opens it, and what it read is taken only
            // for an entry that gets exactly this name.
            if (FileNames::isCleanAbsolute(line) && !line.contains(QChar(0)))
                return line;
            return findSong(line, baseFolder).name;
        },
        m_pump);
    TextLineReader ahead(fd);
    ahead.setEventPump(m_pump);
    qsizetype aheadLines = 0;
    const auto readAhead = [&] {
        // A few lines per step, so a long run of lines that are no songs costs no event round.
        for (int i = 0; i < 16 && aheadLines < lineCount && prefetch.wantsMore(); ++i) {
            if (!ahead.next()) {
                aheadLines = lineCount;
                break;
            }
            ++aheadLines;
            // Blank and comment lines are known by their first byte, without decoding them.
            if (const int first = ahead.firstNonBlank(); first < 0 || first == '#')
                continue;
            if (const QString line = trimBlanks(ahead.text()); !line.isEmpty())
                prefetch.push(line);
        }
    };
    // A file a worker has just opened and read is a regular file: looking it up again would
    // only check it twice.
    const auto songOf = [&](const QString &line) {
        return prefetch.openedAsRegularFile(line) ? FoundSong{line, true}
                                                  : findSong(line, baseFolder);
    };
    qsizetype candidate = 0;
    TextLineReader lines(fd);
    lines.setEventPump(m_pump);

    enum class Mode { None, ExtM3u, Pls } mode = Mode::None;
    QString pendingTitle;
    bool titleKnown = false;
    PlsEntries pls;
    bool stopped = false;

    for (qsizetype lineNumber = 0; lineNumber < lineCount; ++lineNumber) {
        if (m_pump && m_pump->isEnding()) {
            stopped = true;
            break;
        }
        setPercent(ProgressGauge::percentOf(lineNumber + 1, lineCount));
        readAhead();
        if (!lines.next()) {
            // The file changed since it was counted, or reading it failed this time.
            if (readError.isEmpty())
                readError = lines.errorString();
            break;
        }
        const QString line = trimBlanks(lines.text());
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            prefetch.setCurrent(candidate++);

        const bool extM3u = isHeader(line, kExtM3u);
        const bool plsHeader = !extM3u && isHeader(line, kPlaylist);
        if ((extM3u || plsHeader) && mode == Mode::Pls) {
            // A section's numbers are its own.
            pls.finish();
            addPlsEntries(pls, false);
        }
        if (extM3u) {
            mode = Mode::ExtM3u;
        } else if (plsHeader) {
            mode = Mode::Pls;
        } else if (mode == Mode::ExtM3u && line.startsWith(kExtInf, Qt::CaseInsensitive)) {
            pendingTitle = extinfTitle(trimBlanks(line.mid(kExtInf.size())));
            titleKnown = !pendingTitle.isEmpty();
        } else if (const qsizetype eq = line.indexOf(QLatin1Char('='));
                   eq >= 0 && mode == Mode::Pls && line.startsWith(kFile, Qt::CaseInsensitive)) {
            pls.file(QStringView(line).mid(kFile.size(), eq - kFile.size()),
                     findSong(plsValue(line, eq), baseFolder).name);
            addPlsEntries(pls, false);
        } else if (eq >= 0 && mode == Mode::Pls && line.startsWith(kTitle, Qt::CaseInsensitive)) {
            pls.title(QStringView(line).mid(kTitle.size(), eq - kTitle.size()), plsValue(line, eq));
            addPlsEntries(pls, false);
        } else if (const FoundSong found = songOf(line); !found.name.isEmpty()) {
            const bool readTag = !titleKnown || m_useId3Tags;
            const QString given = titleKnown ? pendingTitle : QString();
            // A name that is its own full name was checked just now; another is checked as
            // the entry is made (cleaning it may change what it names).
            if (found.checked)
                m_lists.addCheckedSongEntry(SongLists::Target::Available, found.name, given,
                                            readTag);
            else
                m_lists.addSongEntry(SongLists::Target::Available, found.name, given, readTag);
            titleKnown = false;
        }

        if (m_pump)
            m_pump->pump();
    }

    if (!stopped) {
        // Files whose titles never came, also when a read error ended the file early.
        pls.finish();
        stopped = !addPlsEntries(pls, true);
    }
    if (--m_depth == 0 && m_gauge)
        m_gauge->hideGauge();
    if (!readError.isEmpty() && !stopped) {
        m_prompts.error(QStringLiteral("Read-Error"),
                        QStringLiteral("Error reading %1:\n%2")
                            .arg(QDir::toNativeSeparators(m_lastPlaylist), readError));
        return Result::ReadFailed;
    }
    return stopped ? Result::Stopped : Result::Done;
}
