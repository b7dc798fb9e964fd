#pragma once

#include "decoder/mpegdll.h"
#include "player/MPEGError.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLibrary;
class QTimer;

// Priority handed to the decoder's playback thread (stored as one byte, in this order).
enum class TPlayPriority : quint8 {
    Idle,
    Lowest,
    BelowNormal,
    Normal,
    AboveNormal,
    Highest,
    TimeCritical
};

// Where the decoder sends its output: the default audio output, or the PCM file OutFilename.
enum class TOutputDevice : quint8 { wavemapper, pcmfile };

// Stream events, used when FromStream is set. The decoder calls them through the player with the
// arguments it chose; the player forwards them unchanged. They run on the caller's thread during
// Open, Seek, Restart and Close, and on the decoder's playback thread while it plays, so they must
// not touch widgets and must guard whatever they share with the UI thread.
using TOpenStreamEvent = std::function<void(bool &Nonseekable, void *&Context)>;
using TCloseStreamEvent = std::function<void(void *Context)>;
using TRestartStreamEvent = std::function<void(void *Context, bool &res)>;
using TReadStreamEvent =
    std::function<void(void *Context, void *read_buffer, quint32 nNumberOfBytesToRead,
                       quint32 &nNumberOfBytesRead, bool &res)>;
using TSeekStreamEvent =
    std::function<void(void *Context, qint32 numbytes, qint32 MoveMethod, qint32 &res)>;
using TGetStreamSizeEvent = std::function<void(void *Context, qint32 &res)>;
// Position report: Pos and Len in milliseconds. Runs on the UI thread from the poll timer.
using TPosUpdateEvent = std::function<void(qint32 Pos, qint32 Len)>;
// End of play; Sender is the player. Runs on the UI thread from the poll timer.
class TMPEGPlayer;
using TPlayEndEvent = std::function<void(TMPEGPlayer *Sender)>;
// The output failed while playing (the sound server went away): playing stopped where it was
// heard, the stream stays open there (GetCurrentPos), and OutputFailure() says why. The song has
// not ended. Runs on the UI thread from the poll timer.
using TOutputLostEvent = std::function<void(TMPEGPlayer *Sender)>;

// Plays one MPEG audio stream at a time through the decoder library libmpegdll.so (see
// decoder/mpegdll.h), which it loads at run time and never unloads. It decodes nothing itself:
// it wraps each library call, turns the library's error codes into TMPEGError, and polls the
// library with a timer to report the position (OnPosUpdate) and the end of play (OnPlayEnd).
//
// Everything here runs on the thread that owns the player (the UI thread), except the stream
// events (see above). Every operation that calls the library first checks that it is loaded
// ("MPEG library not loaded", code 0), and after each library call asks "LastError": a code above
// 0 raises TMPEGError with that code. Flags change only after the library call succeeded.
//
// Calling order expected of the owner: set PathToDLL, call LoadDecoder once; then for each song
// set StreamName (which closes an open stream), call Open and Play; use Pause, Stop, Seek while
// playing; Close when done.
class TMPEGPlayer : public QObject
{
    Q_OBJECT

public:
    explicit TMPEGPlayer(QObject *Owner = nullptr);
    // Frees the poll timer; neither calls the library's "deinit" nor unloads it.
    ~TMPEGPlayer() override;

    // --- Properties ---
    // A stored flag only; nothing here depends on it.
    bool Seekable() const { return FSeekable; }
    void SetSeekable(bool Value) { FSeekable = Value; }
    // Play from the stream events instead of the file StreamName.
    bool FromStream() const { return FFromStream; }
    void SetFromStream(bool Value) { FFromStream = Value; }
    // Handed to the library at the first start after Open, and at once when set while loaded.
    TPlayPriority PlayerPriority() const;
    void SetPlayerPriority(TPlayPriority Value);
    // Poll the library with the timer (position reports and the end of play need it).
    bool UseTimer() const { return FUseTimer; }
    void SetUseTimer(bool Value) { FUseTimer = Value; }
    // Poll interval in milliseconds, taken by LoadDecoder only; 0 also switches UseTimer off.
    qint32 TimerFreq() const { return FTimerFreq; }
    void SetTimerFreq(qint32 Value);
    // Open starts playing at once.
    bool AutoPlay() const { return FAutoPlay; }
    void SetAutoPlay(bool Value) { FAutoPlay = Value; }
    // The file to play; setting it closes an open stream.
    QString StreamName() const { return FStreamName; }
    void SetStreamName(const QString &Value);
    // pcmfile is chosen only when OutFilename is set at that moment; set OutFilename first.
    TOutputDevice OutputDevice() const;
    void SetOutputDevice(TOutputDevice Value);
    // The file that receives the PCM output (WAV when it ends in ".wav", else raw 16-bit).
    QString OutFilename() const { return FOutFilename; }
    void SetOutFilename(const QString &Value) { FOutFilename = Value; }
    // The folder that holds libmpegdll.so (else the library folder installed beside it, see
    // LoadDecoder); empty searches the system's library path.
    QString PathToDLL() const { return FPathToDLL; }
    void SetPathToDLL(const QString &Value) { FPathToDLL = Value; }
    // The library file LoadDecoder takes: in PathToDLL, else in the installed library folder.
    QString LibraryFile() const;
    // Start and end positions in milliseconds handed to the library's "Play" (0: whole stream).
    qint32 StartPos() const { return FStartPos; }
    void SetStartPos(qint32 Value) { FStartPos = Value; }
    qint32 EndPos() const { return FEndPos; }
    void SetEndPos(qint32 Value) { FEndPos = Value; }
    // Software volume of the output in percent (0..100, others taken to the nearer end): handed
    // to a library that offers it at loading and at once when set while loaded. A library
    // without it plays at full volume; CanSetVolume() tells which.
    qint32 Volume() const { return FVolume; }
    void SetVolume(qint32 Value);
    bool CanSetVolume() const;
    // 0 when closed, 1 after Open, plus 1 for every start of playing since.
    qint32 PlayedXTimes() const { return FPlayedXTimes; }
    // Length in milliseconds, read by Open; 0 after loading.
    qint32 StreamLength() const { return FStreamLength; }
    bool Paused() const { return FPaused; }
    bool IsLoaded() const { return FLoaded; }
    // The poll timer, created by LoadDecoder (null before).
    const QTimer *PollTimer() const { return FTimer; }

    // --- Events (unassigned when empty) ---
    TOpenStreamEvent OnOpenStream;
    TCloseStreamEvent OnCloseStream;
    TRestartStreamEvent OnRestartStream;
    TGetStreamSizeEvent OnGetStreamSize;
    TSeekStreamEvent OnSeekStream;
    TReadStreamEvent OnReadStream;
    TPosUpdateEvent OnPosUpdate;
    TPlayEndEvent OnPlayEnd;
    TOutputLostEvent OnOutputLost;

    // --- Operations ---
    // Loads PathToDLL + "/libmpegdll.so", binds the nineteen exports (and the optional peak and
    // volume ones), calls "init" and hands over a Volume other than 100. Raises
    // "Can't load MPEG library" when the file cannot be loaded, "MPEG library not loaded" when an
    // export is missing, or the library's own message when "init" refuses; the player then stays
    // not loaded. Creates the poll timer (stopped).
    void LoadDecoder();
    // Opens StreamName (or the stream events with FromStream) and reads the length. An empty
    // StreamName raises "Can't play non-specified stream" (code 254). With AutoPlay, plays.
    void Open();
    // Starts playing (opening first when needed), resumes when paused, or plays again from the
    // start ("Restart") after the first start; does nothing while playing. Starts the poll timer
    // and reports the position once at once.
    void Play();
    // true pauses, false resumes. Pausing when not playing (or after the end) raises
    // "Incorrect mode" (2); resuming then only clears Paused.
    void Pause(bool Value);
    // Raises "Incorrect mode" when not playing or after the end of play.
    void Stop();
    // Plays the open stream again from its start; "Incorrect mode" when none is open.
    void Restart();
    // Releases the stream.
    void Close();
    // Moves to Position milliseconds; seekability is the library's to check.
    void Seek(qint32 Position);
    qint32 GetFrequency();  // Hz
    qint32 GetBitrate();    // bits per second
    qint32 GetPlayerMode(); // 3 playing, 4 paused (see MPD_MODE_* in decoder/mpegdll.h)
    qint32 GetCurrentPos(); // milliseconds as heard
    qint32 GetLength();     // milliseconds
    // The peaks of the output (0..32768 per channel) from the library's optional export; false
    // when the library has none or nothing is open.
    bool GetOutputPeak(qint32 &Left, qint32 &Right);
    // Why the output last failed to open or stopped, from the library's optional export; empty
    // when the library does not tell (or is not loaded).
    QString OutputFailure() const;
    // Near the end of a song the ended byte is watched every few milliseconds, so the end of play
    // is reported as soon as the library sets it rather than at the next poll tick.
    const QTimer *EndWatch() const { return FEndWatch; }

    // The poll timer's handler: reports the position and, once the library has set the ended
    // byte, the end of play (or the loss of the output). Raises what GetCurrentPos raises; when
    // a timer calls it, a failure stops the timers and is reported through TimerTickFailed
    // instead.
    virtual void TimerTick();

Q_SIGNALS:
    // A failure inside a timer-driven tick (the event loop cannot carry exceptions).
    void TimerTickFailed(const QString &Message, int ErrorCode);

private:
    struct Exports;

    void RequireLoaded() const;
    void CheckError();
    [[noreturn]] void Raise(qint32 Code) const;
    bool Ended() const;
    quint8 EndedValue() const;
    void SetEnded(quint8 Value);
    void StartTimer();
    void StopTimers();
    // Runs TimerTick for a timer: a failure cannot leave the event loop.
    void TickFromTimer();

    // Stream callbacks handed to the library; Context is the player.
    static void StreamOpen(void *Self, mpd_bool *Nonseekable, void **Context);
    static void StreamClose(void *Self, void *Context);
    static void StreamRestart(void *Self, void *Context, mpd_bool *Res);
    static void StreamRead(void *Self, void *Context, void *Buffer, uint32_t BytesToRead,
                           uint32_t *BytesRead, mpd_bool *Res);
    static void StreamSeek(void *Self, void *Context, int32_t NumBytes, int32_t MoveMethod,
                           int32_t *Res);
    static void StreamSize(void *Self, void *Context, int32_t *Res);

    bool FSeekable = false;
    bool FFromStream = false;
    bool FUseTimer = false;
    qint32 FTimerFreq = 0;
    bool FAutoPlay = false;
    QString FStreamName;
    QString FOutFilename;
    QString FPathToDLL;
    qint32 FStartPos = 0;
    qint32 FEndPos = 0;
    qint32 FPlayedXTimes = 0;
    qint32 FStreamLength = 0;

    std::unique_ptr<QLibrary> FLibrary;
    std::unique_ptr<Exports> FExports;
    bool FLoaded = false;
    bool FOpened = false;
    bool FPlaying = false;
    bool FPaused = false;
    // Written by the library's playback thread with an atomic store; read here atomically.
    alignas(4) quint8 FEnded = 0;
    qint32 FPriority = MPD_PRIORITY_ABOVE_NORMAL;
    qint32 FVolume = 100;
    qint32 FDevice = 0;
    qint32 FLastError = 0;
    QTimer *FTimer = nullptr;
    QTimer *FEndWatch = nullptr;
};
