/*
 * Turns the analyser's tag values into edit box texts and carries edited texts back into the
 * file's ID3v1 tag. The song name's defaults go to the analyser, not to the boxes, so they have to
 * be set before the boxes are filled. Saving first makes sure that the file exists and is
 * writable, then either removes the tag, when nothing worth storing is left, or writes it. The
 * write path runs its checks and asks its question before the first setter, so a refused save
 * leaves the analyser's values as they were.
 */
#include "mpeg/TagEditor.h"

#include "base/Prompts.h"
#include "mpeg/Genres.h"
#include "mpeg/MPEGAudio.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

const QString TagEditor::UnknownGenre = QStringLiteral("<Unknown>");
const QString TagEditor::MessageTitle = QStringLiteral("ID3-Tag");

namespace {

// Since stat follows symbolic links, a link to a regular file passes, while a directory or a pipe
// does not. The contents of st count only when this returns true.
bool isRegularFile(const QString &file, struct stat &st)
{
    const QByteArray path = QFile::encodeName(file);
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

QList<TagEditor::GenreEntry> TagEditor::genreList()
{
    QList<GenreEntry> list;
    const QStringList &names = Genres::names();
    // The number is the name's place in the table, taken before sorting, so it still names the
    // right genre once the entries have moved.
    for (int i = 0; i < names.size(); ++i)
        list.append({names[i], i});
    std::stable_sort(list.begin(), list.end(), [](const GenreEntry &a, const GenreEntry &b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    // Added after the sort, which would otherwise give it a place by its spelling.
    list.prepend({UnknownGenre, NoGenre});
    return list;
}

// Two indexes close in from the ends; on an all-blank text begin reaches end and the result is
// empty. Tabs and other white space stay, unlike with QString::trimmed.
QString TagEditor::trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

TagEditor::Names TagEditor::defaultsFromSongName(const QString &songName)
{
    const qsizetype dash = songName.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return {QString(), songName.left(TMPEGAudio::TextCapacity)};
    // The dash is still on the end while trimming, so only leading blanks can go here. "Artist --
    // Title" gives "Artist " and leaves "- Title" for the title part, which loses its dash below.
    QString artist = trimBlanks(songName.left(dash + 1));
    if (artist.endsWith(QLatin1Char('-')))
        artist.chop(1);
    QString title = trimBlanks(songName.mid(dash + 1));
    if (title.startsWith(QLatin1Char('-')))
        title = trimBlanks(title.mid(1));
    return {artist.left(TMPEGAudio::TextCapacity), title.left(TMPEGAudio::TextCapacity)};
}

bool TagEditor::fits(const QString &text, int capacity, const CodePage &page)
{
    // The limit is checked against the encoded bytes, since those fill the tag field, not against
    // the QString's length.
    const auto bytes = page.encodeExact(text);
    return bytes && bytes->size() <= capacity;
}

bool TagEditor::commentReadsBack(const QString &comment, quint8 track, const CodePage &page)
{
    const auto bytes = page.encodeExact(comment);
    // Testing the size first also keeps the padding count below from going negative.
    if (!bytes || bytes->size() > TMPEGAudio::TextCapacity)
        return false;
    // The 30 bytes as the tag holds them, read back by the tag's text rule.
    QByteArray field = *bytes;
    field.append(TMPEGAudio::TextCapacity - field.size(), '\0');
    // The track takes index 29. With track 7, a comment of 29 characters fills indexes 0 to 28 and
    // touches the 7 with no zero byte between; one of 28 characters leaves index 28 zero.
    field[TMPEGAudio::TextCapacity - 1] = char(track);
    return TMPEGAudio::TagFieldBytes(field) == *bytes;
}

std::optional<qint64> TagEditor::trackNumber(const QString &text)
{
    bool ok = false;
    // Base 10 is fixed, so "07" is 7 and "0x10" is no number; an empty text fails too. The range
    // is the caller's to check: "300" comes back as 300, not wrapped to a byte.
    const qint64 number = trimBlanks(text).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

TagEditor::TagEditor(TMPEGAudio &audio, Prompts &prompts) : m_audio(audio), m_prompts(prompts) {}

void TagEditor::setSongName(const QString &songName)
{
    Names names = defaultsFromSongName(songName);
    // Without an ID3v1 tag, an ID3v2 tag the analyser read gives the names it holds.
    if (!m_audio.HasTag() && m_audio.ID3v2()) {
        // A name of white space only counts as empty, so the song name's part stays in its place.
        const QString artist = m_audio.ID3v2()->artist.trimmed();
        const QString title = m_audio.ID3v2()->title.trimmed();
        if (!artist.isEmpty())
            names.artist = artist;
        if (!title.isEmpty())
            names.title = title;
    }
    m_audio.SetUnknownArtist(names.artist);
    m_audio.SetUnknownTitle(names.title);
}

TagEditor::Fields TagEditor::fill() const
{
    // These placeholders must not reach the boxes, or the next save would write them into the tag
    // as real text.
    const auto unlessNoTag = [](const QString &text) {
        return text == QLatin1String("[notag]") || text == QLatin1String("[no tag]") ? QString()
                                                                                     : text;
    };
    Fields f;
    f.artist = m_audio.GetArtist();
    f.title = m_audio.GetTitle();
    f.album = unlessNoTag(m_audio.Album());
    f.comment = unlessNoTag(m_audio.Comment());
    // An edit box ends its text at a zero byte.
    const QString year = m_audio.Year();
    // Without a zero byte indexOf gives -1, and left(-1) returns the whole text.
    f.year = year.left(year.indexOf(QChar(0)));
    f.track = QString::number(m_audio.Track());
    // A number beyond the table has no list entry and shows as "<Unknown>". genreChosen stays
    // false here, which lets writeTag tell this case from a genre the user cleared.
    f.genre = m_audio.Genre() < Genres::Count ? m_audio.Genre() : NoGenre;
    return f;
}

TagEditor::SaveResult TagEditor::save(const Fields &edits)
{
    const QString file = m_audio.FileName();
    struct stat st;
    if (!isRegularFile(file, st)) {
        m_prompts.message(Prompts::Icon::Error, MessageTitle,
                          QStringLiteral("file not exists: ") + file, Prompts::Ok, Prompts::Ok);
        return SaveResult::Kept;
    }
    // The read-only attribute of the file is its owner's write permission.
    if (!(st.st_mode & S_IWUSR)) {
        const auto answer =
            m_prompts.message(Prompts::Icon::Question, MessageTitle,
                              QStringLiteral("file is readonly: ") + file +
                                  QStringLiteral("\nRemove readonly-fileattr to save settings?"),
                              Prompts::Yes | Prompts::Cancel, Prompts::Yes);
        if (answer != Prompts::Yes)
            return SaveResult::Refill;
        const QByteArray path = QFile::encodeName(file);
        // The mask drops the file type bits and keeps the other permissions: 0100444 becomes 0444,
        // then 0644.
        if (::chmod(path.constData(), (st.st_mode & 07777) | S_IWUSR) != 0) {
            m_prompts.message(Prompts::Icon::Warning, MessageTitle,
                              QStringLiteral("Can't remove readonly-attr from file: ") + file,
                              Prompts::Ok, Prompts::Ok);
            return SaveResult::Refill;
        }
    }
    // The track is left out of this test because fill puts "0" in its box when there is none, so
    // that box is not blank even for an empty tag.
    const bool empty = trimBlanks(edits.artist).isEmpty() && trimBlanks(edits.title).isEmpty() &&
                       trimBlanks(edits.album).isEmpty() && trimBlanks(edits.year).isEmpty() &&
                       trimBlanks(edits.comment).isEmpty() && edits.genre == NoGenre;
    return empty ? removeTag(file) : writeTag(file, edits);
}

// Cancel keeps the user's edits, while a failed removal returns Refill, so the dialog shows the
// analyser's values instead.
TagEditor::SaveResult TagEditor::removeTag(const QString &file)
{
    if (m_prompts.message(Prompts::Icon::Question, MessageTitle,
                          QStringLiteral("Are you sure you want to remove ID3-Tag from this file?"),
                          Prompts::Yes | Prompts::Cancel, Prompts::Yes) != Prompts::Yes)
        return SaveResult::Kept;
    if (m_audio.RemoveTag() != 0) {
        m_prompts.message(Prompts::Icon::Warning, MessageTitle,
                          QStringLiteral("Error removing ID3-Tag from file: ") + file, Prompts::Ok,
                          Prompts::Ok);
        return SaveResult::Refill;
    }
    return SaveResult::Done;
}

TagEditor::SaveResult TagEditor::writeTag(const QString &file, const Fields &edits)
{
    const QString artist = trimBlanks(edits.artist);
    const QString title = trimBlanks(edits.title);
    const QString album = trimBlanks(edits.album);
    const QString year = trimBlanks(edits.year);
    const QString comment = trimBlanks(edits.comment);

    // Nothing is cut or replaced silently: the setters would cut, the writer would put "?".
    const CodePage page = m_audio.TagCodePage();
    const struct
    {
        const char *name;
        // Refers to the trimmed locals above, which outlive this array.
        const QString &text;
        int capacity;
    } texts[] = {{"Artist", artist, TMPEGAudio::TextCapacity},
                 {"Title", title, TMPEGAudio::TextCapacity},
                 {"Album", album, TMPEGAudio::TextCapacity},
                 {"Year", year, TMPEGAudio::YearCapacity},
                 {"Comment", comment, TMPEGAudio::TextCapacity}};
    for (const auto &t : texts) {
        if (!fits(t.text, t.capacity, page)) {
            m_prompts.message(Prompts::Icon::Warning, MessageTitle,
                              QStringLiteral("%1 holds at most %2 characters of the %3 code page.")
                                  .arg(QLatin1String(t.name))
                                  .arg(t.capacity)
                                  .arg(page.displayName()),
                              Prompts::Ok, Prompts::Ok);
            return SaveResult::Kept;
        }
    }
    // A number outside the track byte would be stored as its low 8 bits, a track never typed.
    quint8 track = m_audio.Track();
    // Text that is not an integer leaves the track the analyser holds; 300 is refused instead of
    // turning into 44.
    if (const auto number = trackNumber(edits.track)) {
        if (*number < 0 || *number > 255) {
            m_prompts.message(Prompts::Icon::Warning, MessageTitle,
                              QStringLiteral("Track must be a number from 0 to 255."), Prompts::Ok,
                              Prompts::Ok);
            return SaveResult::Kept;
        }
        track = quint8(*number);
    }
    // Has to follow the track check, as the answer depends on the track byte that will be written.
    if (!commentReadsBack(comment, track, page)) {
        m_prompts.message(Prompts::Icon::Warning, MessageTitle,
                          QStringLiteral("The comment's last character shares its byte with the "
                                         "track number: use at most 28 characters, or 29 without "
                                         "a track."),
                          Prompts::Ok, Prompts::Ok);
        return SaveResult::Kept;
    }
    // An extended genre number the list cannot show is kept unless the user picked another.
    int genre = edits.genre;
    // Picking "<Unknown>" sets genreChosen, and then 255 itself is written.
    if (genre == NoGenre && !edits.genreChosen && m_audio.Genre() >= Genres::Count)
        genre = m_audio.Genre();

    // Asked last, so the user confirms only values that have passed the checks.
    if (m_prompts.message(Prompts::Icon::Question, MessageTitle,
                          QStringLiteral("Are you sure you want to write ID3-Tag to this file?"),
                          Prompts::Yes | Prompts::Cancel, Prompts::Yes) != Prompts::Yes)
        return SaveResult::Kept;

    m_audio.SetArtist(artist);
    m_audio.SetTitle(title);
    m_audio.SetAlbum(album);
    m_audio.SetYear(year);
    m_audio.SetTrack(track);
    // NoGenre is 255, the largest value a quint8 holds, so it passes the cast unchanged.
    m_audio.SetGenre(quint8(genre));
    m_audio.SetComment(comment);
    if (m_audio.WriteTag() != 0) {
        m_prompts.message(Prompts::Icon::Warning, MessageTitle,
                          QStringLiteral("Error writing ID3-Tag to file: ") + file, Prompts::Ok,
                          Prompts::Ok);
        return SaveResult::Refill;
    }
    return SaveResult::Done;
}
