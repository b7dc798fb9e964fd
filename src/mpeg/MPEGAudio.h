#pragma once

#include "base/CodePage.h"
#include "base/ID3v2Use.h"
#include "mpeg/ID3v2Tag.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include <sys/types.h>

class EventPump;
class FolderListing;
class Prompts;

// The MPEG audio file analyser: finds the first pair of MPEG audio frame headers in a file,
// decodes version, layer, sample rate, bit rate, channel mode and flags, derives the frame length
// and the playing time (from a "Xing" or "VBRI" header for variable-bit-rate files), and reads,
// writes and removes the ID3v1 tag at the end of the file. On request it also reads the ID3v2 tag
// at the start of the file (read only).
//
// Use: create, SetFileName (loads at once), test IsValid and HasTag, read the fields. Everything
// runs on one thread (the GUI thread in the program).
//
// Contract
// - Units: Duration in whole seconds, rounded to the nearest (halves to even): from the frame
//   count of a "Xing" or "VBRI" header, else from the audio bytes (the file less an ID3v2 tag
//   before the first frame and an ID3v1 tag at the end) and the bit rate; FileLength,
//   FirstFramePos and FrameLength in bytes;
//   SampleRate in Hz; BitRate in kbit/s, -1 for a variable-bit-rate file. FileDate is the file's
//   modification time in milliseconds since 1970-01-01 UTC, never 0 for a file that was read
//   (0 = no time read).
// - Tag texts are ID3v1 fields: bytes of the analyser's code page (Windows-1252 unless set),
//   decoded for display. Capacities count bytes; the code page has one byte per character, so a
//   setter cuts its text to that many characters and WriteTag writes a character the code page
//   cannot hold as "?". With "detect" each tag is read with the page its bytes suggest
//   (TagCodePage), and WriteTag writes back with that page.
// - LoadData's result: 0 = success (also for a file of 5 bytes or less, which is not valid),
//   a positive errno when the file cannot be opened, -1 for any other failure (no such regular
//   file, no pair of valid frame headers, a read past the end of the file, a "Xing" header
//   without frames). A failed attempt asks the read-error question; its answer then becomes the
//   result: ResultCancel, ResultIgnore, or Retry, which runs the attempt again. AttemptResult()
//   keeps the last attempt's own code.
// - The read-error question: Prompts::message with the error icon, the text "Error openning
//   file: " + FileName and the buttons Cancel, Retry and Ignore. With no Prompts and no
//   OnReadError handler nothing is asked and the answer is Ignore.
// - Event pump: while the search scans byte by byte, pump() runs whenever the read position is a
//   multiple of 300. Calls made from inside the pump or the question that would start another
//   load on this analyser (SetFileName, LoadData, ResetData, DecodeHeader, WriteTag, RemoveTag)
//   are refused and change nothing; the running load goes on. When the pump reports that the
//   program is ending, the load stops with -1 and asks nothing. The analyser must not be
//   destroyed from inside the pump.
// - FileName is the full path (not cut: Linux paths can be longer than 255 bytes). VolumeLabel
//   is the label of the file system holding the file, empty where it has none; it is looked up
//   once per file system.
// - ID3v2: a load reads the tag at the start of the file as SetReadID3v2 says (Never by
//   default: then nothing beyond the ID3v1 load is read), and only for a valid file whose
//   first bytes are an ID3v2 header of a version read here with a size within the file. The
//   tag is read once, with the file already open; a broken one reads as none.
// - Only regular files are read: a directory, FIFO or device counts as a missing file, so the
//   analyser never blocks on one.
class TMPEGAudio
{
public:
    enum class ReadErrorAnswer { Cancel, Retry, Ignore };
    static constexpr qint32 ResultCancel = -2;
    static constexpr qint32 ResultIgnore = -3;
    using ReadErrorHandler = std::function<ReadErrorAnswer(const TMPEGAudio &)>;

    static constexpr int TagSize = 128;
    static constexpr int TextCapacity = 30; // Title, Artist, Album, Comment, Unknown*
    static constexpr int YearCapacity = 4;
    static constexpr int VolumeLabelCapacity = 20;

    // A tag text field as it reads: cut at the first zero byte, then trailing blanks dropped.
    static QByteArrayView TagFieldBytes(QByteArrayView field);

    // Either pointer may be null: no Prompts means the read error is never asked (Ignore), no
    // pump means no event processing. Neither is owned.
    explicit TMPEGAudio(Prompts *prompts = nullptr, EventPump *pump = nullptr);
    ~TMPEGAudio();
    TMPEGAudio(const TMPEGAudio &) = delete;
    TMPEGAudio &operator=(const TMPEGAudio &) = delete;

    void SetPrompts(Prompts *prompts) { FPrompts = prompts; }
    void SetEventPump(EventPump *pump) { FPump = pump; }
    // Replaces the question through Prompts (OnReadError); an empty handler restores it.
    void SetOnReadError(ReadErrorHandler handler) { FOnReadError = std::move(handler); }
    // For the tags loaded from now on.
    void SetCodePage(const CodePage &page) { FCodePage = page; }
    CodePage GetCodePage() const { return FCodePage; }
    // Which files' ID3v2 tags the loads from now on read: none, those without an ID3v1 tag,
    // or all (Preferred). For the window's analyser it is also the naming rule.
    void SetReadID3v2(ID3v2Use use) { FReadID3v2 = use; }
    ID3v2Use ReadID3v2() const { return FReadID3v2; }
    // The page the fields are read in and WriteTag writes with: the set page, or with "detect"
    // the one chosen for the loaded tag (Windows-1252 while there is none).
    CodePage TagCodePage() const { return FTagCodePage; }

    // Stores the name and loads the file at once; the load's result is kept in LastResult().
    void SetFileName(const QString &name);
    qint32 LoadData();
    // Gives the file fields (Header to VolumeLabel) their reset values.
    void ResetData();
    // Decodes a frame header, the first byte in the most significant position, into the
    // fields; returns IsValid(). Duration is taken from FileLength and the bit rate.
    bool DecodeHeader(quint32 word);
    bool IsValid() const;

    bool IsLoading() const { return FLoading; }
    qint32 LastResult() const { return FLastResult; }
    qint32 AttemptResult() const { return FAttemptResult; }

    // Fields. Texts are handed out by reference: they stay valid until the next load or
    // change of this analyser.
    const QString &Header() const { return FHeader; }
    const QString &Title() const { return FTitle; }
    const QString &Artist() const { return FArtist; }
    const QString &Album() const { return FAlbum; }
    const QString &Year() const { return FYear; }
    const QString &Comment() const { return FComment; }
    quint8 Genre() const { return FGenre; }
    quint8 Track() const { return FTrack; }
    quint32 Duration() const { return FDuration; }
    qint64 FileLength() const { return FFileLength; }
    quint8 Version() const { return FVersion; }
    quint8 Layer() const { return FLayer; }
    qint32 SampleRate() const { return FSampleRate; }
    qint32 BitRate() const { return FBitRate; }
    quint8 Mode() const { return FMode; }
    bool Copyright() const { return FCopyright; }
    bool Original() const { return FOriginal; }
    bool ErrorProt() const { return FErrorProt; }
    bool Padding() const { return FPadding; }
    quint32 FrameLength() const { return FFrameLength; }
    const QString &FileName() const { return FFileName; }
    qint64 FileDate() const { return FFileDate; }
    const QString &VolumeLabel() const { return FVolumeLabel; }
    const QString &UnknownArtist() const { return FUnknownArtist; }
    const QString &UnknownTitle() const { return FUnknownTitle; }
    qint64 FirstFramePos() const { return FFirstFramePos; }

    void SetUnknownArtist(const QString &text);
    void SetUnknownTitle(const QString &text);

    // Text helpers.
    QString ValidText(const QString &yes, const QString &no) const;
    QString CopyrightText(const QString &yes, const QString &no) const;
    QString OriginalText(const QString &yes, const QString &no) const;
    QString ErrorProtText(const QString &yes, const QString &no) const;
    QString VersionText() const;
    QString LayerText() const;
    QString ModeText() const;
    QString GenreText() const;

    // Duration split for display as hours:minutes:seconds; hours are not limited to a day.
    struct TimeParts
    {
        quint32 hours = 0;
        int minutes = 0;
        int seconds = 0;
        // "hh:mm:ss", hours with at least two digits.
        QString toString() const;
    };
    TimeParts DurationTime() const;
    // The local date and time of FileDate; invalid when FileDate is 0.
    QDateTime FileDateTime() const;

    // The ID3v2 tag the last load read, if any.
    const std::optional<ID3v2Tag> &ID3v2() const { return FID3v2; }

    // ID3v1 tag.
    bool HasTag() const { return FHasTag; } // Header is "TAG"
    QString GetArtist() const;
    QString GetTitle() const;
    // The setters change the analyser only; WriteTag puts the fields into the file.
    void SetArtist(const QString &text);
    void SetTitle(const QString &text);
    void SetAlbum(const QString &text);
    void SetComment(const QString &text);
    void SetYear(const QString &text);
    void SetGenre(quint8 genre) { FGenre = genre; }
    void SetTrack(quint8 track) { FTrack = track; }
    // Replace the file's tag, or append one; then load the file again. -1 when FileName names no
    // regular file (nothing touched, nothing reloaded), the errno of a failed open or write
    // (the file is left as it was), else 0.
    qint32 WriteTag();
    // Cut the tag off the file when it has one; then load again. Results as for WriteTag; 0 also
    // when there was no tag.
    qint32 RemoveTag();

private:
    class Reader;
    qint32 Attempt(const QString &given);
    qint32 Read(int fd, const struct stat &st); // takes the descriptor
    // Where the search starts: after the ID3v2 tags at the start of the file. firstTagLength
    // is the length of the first of them, 0 when there is none.
    static qint64 AudioStart(Reader &reader, qint64 &firstTagLength);
    qint32 Search(Reader &reader, qint64 pos);
    bool Decode(quint32 word);
    void ResetFields();
    void ResetKeepingFile();
    void CheckVariableBitRate(Reader &reader);
    void ReadTag(Reader &reader);
    void ReadID3v2Tag(Reader &reader);
    QString TagText(int field, QByteArrayView bytes, const CodePage &page);
    QByteArray EncodedFileName();
    int SamplesPerFrame() const;
    ReadErrorAnswer AskReadError();

    // Kept across loads.
    Prompts *FPrompts = nullptr;
    EventPump *FPump = nullptr;
    ReadErrorHandler FOnReadError;
    CodePage FCodePage;
    ID3v2Use FReadID3v2 = ID3v2Use::Never;
    QString FUnknownArtist = QStringLiteral("Unknown Artist");
    QString FUnknownTitle = QStringLiteral("Unknown Title");
    qint64 FFirstFramePos = 0;
    bool FLoading = false;
    bool FAborted = false;
    qint32 FLastResult = 0;
    qint32 FAttemptResult = 0;

    // File fields: zero and empty until the first load.
    QString FHeader;
    bool FHasTag = false;
    QString FTitle;
    QString FArtist;
    QString FAlbum;
    QString FYear;
    QString FComment;
    quint8 FGenre = 0;
    quint8 FTrack = 0;
    quint32 FDuration = 0;
    qint64 FFileLength = 0;
    quint8 FVersion = 0;
    quint8 FLayer = 0;
    qint32 FSampleRate = 0;
    qint32 FBitRate = 0;
    quint8 FMode = 0;
    bool FCopyright = false;
    bool FOriginal = false;
    bool FErrorProt = false;
    bool FPadding = false;
    quint32 FFrameLength = 0;
    QString FFileName;
    qint64 FFileDate = 0;
    QString FVolumeLabel;
    CodePage FTagCodePage;
    std::optional<ID3v2Tag> FID3v2;
    qint64 FID3v2Length = 0; // of the tag at the start of the file being read; 0 = none

    // The label of the file system of the last file read, so a run of files needs no look-up.
    dev_t FLabelDevice = 0;
    bool FHasLabel = false;
    QString FLabel;

    // Files of one album share most tag texts: a field whose bytes and page are those of the
    // last tag read is given the text decoded then.
    struct LastTagText
    {
        char bytes[TextCapacity];
        qsizetype size = -1; // -1: none yet
        CodePage page;
        QString text;
    };
    LastTagText FLastTagTexts[5];
    std::string FNameBytes; // the file name in UTF-8 when it is plain ASCII

    std::unique_ptr<FolderListing> FFolders; // made at the first load
    std::unique_ptr<uchar[]> FReadBuffer;    // the reader's block, kept across loads
    std::size_t FReadCapacity = 0;
};
