/*
 * Drives a decoder library, loaded at run time, through a table of resolved entry points and turns
 * its error codes into TMPEGError. LoadDecoder has to succeed before a stream can be opened and
 * played. The flags for opened, playing and paused record what the library was last told, while
 * the end of a song arrives through a byte whose address the library is given. A poll timer and a
 * faster end watch both lead to TimerTick, which reports positions and the end through callbacks.
 * For stream input the library calls static functions that pass its requests to the player's
 * handlers.
 */
#include "player/MPEGPlayer.h"
#include "base/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>

namespace {

// Priority values in the library's terms, indexed by TPlayPriority.
constexpr std::array<qint32, 7> kPriorityValues = {
    MPD_PRIORITY_IDLE,         MPD_PRIORITY_LOWEST,  MPD_PRIORITY_BELOW_NORMAL, MPD_PRIORITY_NORMAL,
    MPD_PRIORITY_ABOVE_NORMAL, MPD_PRIORITY_HIGHEST, MPD_PRIORITY_TIME_CRITICAL};

constexpr qint32 kDeviceWaveMapper = MPD_OUTPUT_DEFAULT;
constexpr qint32 kDevicePcmFile = MPD_OUTPUT_PCMFILE;
constexpr quint8 kCodeNoStream = 254;
// The ended byte's value for an output that failed while playing (see mpegdll.h).
constexpr quint8 kEndedOutputLost = 2;
// The ended byte is watched this often once the end of the song is nearer than a poll tick (and
// this lead, as the position heard can lag behind the clock).
constexpr int kEndWatchMs = 5;
constexpr int kEndWatchLeadMs = 300;

} // namespace

// The nineteen entry points, in the order they are looked up, plus the optional peak and volume
// exports.
struct TMPEGPlayer::Exports
{
    // decltype does not evaluate its operand, so the header's declarations supply the signatures
    // without linking the program to the library.
    decltype(&::init) init = nullptr;
    decltype(&::deinit) deinit = nullptr;
    decltype(&::Open) open = nullptr;
    decltype(&::Pause) pause = nullptr;
    decltype(&::Restart) restart = nullptr;
    decltype(&::Stop) stop = nullptr;
    decltype(&::SetPriority) setPriority = nullptr;
    decltype(&::SetOutputDevice) setOutputDevice = nullptr;
    decltype(&::Play) play = nullptr;
    decltype(&::Close) close = nullptr;
    decltype(&::GetFrequency) getFrequency = nullptr;
    decltype(&::GetBitrate) getBitrate = nullptr;
    decltype(&::GetLayer) getLayer = nullptr;
    decltype(&::GetPlayerMode) getPlayerMode = nullptr;
    decltype(&::GetCurrentPos) getCurrentPos = nullptr;
    decltype(&::GetLength) getLength = nullptr;
    decltype(&::ResetPlayerMode) resetPlayerMode = nullptr;
    decltype(&::Seek) seek = nullptr;
    decltype(&::LastError) lastError = nullptr;
    // bind does not look for this and the next two; LoadDecoder resolves them separately, and they
    // stay null in a library without them, so each use needs a null test.
    decltype(&::GetOutputPeak) getOutputPeak = nullptr;
    decltype(&::SetOutputVolume) setOutputVolume = nullptr;
    decltype(&::GetOutputFailure) getOutputFailure = nullptr;

    // Binds every required name; false at the first one missing.
    bool bind(QLibrary &library)
    {
        // The chain stops at the first missing name and leaves the later pointers null, so a table
        // that failed to bind must not be used.
        return get(library, "init", init) && get(library, "deinit", deinit) &&
               get(library, "Open", open) && get(library, "Pause", pause) &&
               get(library, "Restart", restart) && get(library, "Stop", stop) &&
               get(library, "SetPriority", setPriority) &&
               get(library, "SetOutputDevice", setOutputDevice) && get(library, "Play", play) &&
               get(library, "Close", close) && get(library, "GetFrequency", getFrequency) &&
               get(library, "GetBitrate", getBitrate) && get(library, "GetLayer", getLayer) &&
               get(library, "GetPlayerMode", getPlayerMode) &&
               get(library, "GetCurrentPos", getCurrentPos) &&
               get(library, "GetLength", getLength) &&
               get(library, "ResetPlayerMode", resetPlayerMode) && get(library, "Seek", seek) &&
               get(library, "LastError", lastError);
    }

    template <typename F> static bool get(QLibrary &library, const char *name, F &target)
    {
        // Lookup goes by name alone: a function with a different signature would still bind and
        // only go wrong when called.
        target = reinterpret_cast<F>(library.resolve(name));
        return target != nullptr;
    }
};

TMPEGPlayer::TMPEGPlayer(QObject *Owner) : QObject(Owner) {}

// Defaulted here because Exports is complete only in this file, and deleting it needs the complete
// type.
TMPEGPlayer::~TMPEGPlayer() = default;

TPlayPriority TMPEGPlayer::PlayerPriority() const
{
    for (size_t i = 0; i < kPriorityValues.size(); ++i) {
        if (kPriorityValues[i] == FPriority)
            return static_cast<TPlayPriority>(i);
    }
    // Reached only if FPriority holds a value outside the table.
    return TPlayPriority::Normal;
}

void TMPEGPlayer::SetPlayerPriority(TPlayPriority Value)
{
    const auto index = static_cast<size_t>(Value);
    // An enum value outside the table falls back to normal. The value is stored even with no
    // library loaded, since Play hands it over before a first start.
    FPriority = index < kPriorityValues.size() ? kPriorityValues[index] : MPD_PRIORITY_NORMAL;
    if (FLoaded) {
        FExports->setPriority(FPriority);
        CheckError();
    }
}

void TMPEGPlayer::SetVolume(qint32 Value)
{
    // Kept even if it cannot be applied yet: LoadDecoder passes it on later. 130 is stored as 100.
    FVolume = std::clamp<qint32>(Value, 0, 100);
    if (CanSetVolume()) {
        FExports->setOutputVolume(FVolume);
        CheckError();
    }
}

bool TMPEGPlayer::CanSetVolume() const
{
    return FLoaded && FExports->setOutputVolume;
}

void TMPEGPlayer::SetTimerFreq(qint32 Value)
{
    // Stored only; the timer gets its interval in LoadDecoder. Zero also switches polling off, and
    // a later nonzero value does not switch it on again.
    FTimerFreq = Value;
    if (Value == 0)
        FUseTimer = false;
}

void TMPEGPlayer::SetStreamName(const QString &Value)
{
    // Stored before closing, so the new name is kept even if Close throws.
    FStreamName = Value;
    if (FOpened)
        Close();
}

TOutputDevice TMPEGPlayer::OutputDevice() const
{
    return FDevice != kDeviceWaveMapper ? TOutputDevice::pcmfile : TOutputDevice::wavemapper;
}

void TMPEGPlayer::SetOutputDevice(TOutputDevice Value)
{
    // The output file name has to be set first, as a request for pcmfile without one selects the
    // default device. The library learns of the choice in Play.
    FDevice = !FOutFilename.isEmpty() && Value == TOutputDevice::pcmfile ? kDevicePcmFile
                                                                         : kDeviceWaveMapper;
}

void TMPEGPlayer::RequireLoaded() const
{
    if (!FLoaded)
        Raise(0);
}

void TMPEGPlayer::Raise(qint32 Code) const
{
    throw TMPEGError(TMPEGError::MessageFor(Code), static_cast<quint8>(Code));
}

void TMPEGPlayer::CheckError()
{
    // lastError tells how the preceding library call went, so this belongs directly after that
    // call. Only positive codes throw.
    FLastError = FExports->lastError();
    if (FLastError > 0)
        Raise(FLastError);
}

quint8 TMPEGPlayer::EndedValue() const
{
    // The library holds this byte's address and can set it during playback, hence the atomic
    // access to a plain field. Acquire pairs with a release store by the writer.
    return std::atomic_ref<const quint8>(FEnded).load(std::memory_order_acquire);
}

bool TMPEGPlayer::Ended() const
{
    return EndedValue() != 0;
}

void TMPEGPlayer::SetEnded(quint8 Value)
{
    std::atomic_ref<quint8>(FEnded).store(Value, std::memory_order_release);
}

QString TMPEGPlayer::LibraryFile() const
{
    // With no folder set the bare file name is returned, which leaves the search to the system's
    // loader.
    const QString folder =
        FPathToDLL.isEmpty() ? QString() : FileNames::withTrailingSlash(FPathToDLL);
    const QString path = folder + QStringLiteral("libmpegdll.so");
    // An installed program finds the library in its own library folder, as installed beside
    // it; a library in the program folder itself comes first.
    if (!folder.isEmpty() && !QFileInfo::exists(path)) {
        const QString installed =
            QDir::cleanPath(folder + QStringLiteral(VPLINQ_INSTALLED_DECODER_DIR "/libmpegdll.so"));
        if (QFileInfo::exists(installed))
            return installed;
    }
    return path;
}

void TMPEGPlayer::LoadDecoder()
{
    const QString path = LibraryFile();
    // Cleared first, so a failure at any step below leaves the player unloaded. The new library
    // and table stay in locals until init has succeeded.
    FLoaded = false;
    FExports.reset();
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load())
        throw TMPEGError(QStringLiteral("Can't load MPEG library"));
    auto exports = std::make_unique<Exports>();
    if (!exports->bind(*library)) {
        // Explicit because destroying a QLibrary does not unload it.
        library->unload();
        Raise(0);
    }
    exports->getOutputPeak =
        reinterpret_cast<decltype(exports->getOutputPeak)>(library->resolve("GetOutputPeak"));
    exports->setOutputVolume =
        reinterpret_cast<decltype(exports->setOutputVolume)>(library->resolve("SetOutputVolume"));
    exports->getOutputFailure =
        reinterpret_cast<decltype(exports->getOutputFailure)>(library->resolve("GetOutputFailure"));
    if (!exports->init()) {
        // CheckError cannot be used yet: it reads through FExports, which is still empty here.
        FLastError = exports->lastError();
        // The module stays mapped; only the player forgets it.
        Raise(FLastError);
    }
    FLibrary = std::move(library);
    FExports = std::move(exports);
    FLoaded = true;
    // A library starts at full volume; only another value needs handing over. One that refuses
    // it plays at full volume; loading has succeeded all the same.
    if (FVolume != 100 && FExports->setOutputVolume) {
        FExports->setOutputVolume(FVolume);
        FLastError = FExports->lastError();
    }

    // Created on the first load only; later loads reuse both timers, so the signals are not
    // connected twice.
    if (!FTimer) {
        FTimer = new QTimer(this);
        FTimer->setTimerType(Qt::PreciseTimer);
        connect(FTimer, &QTimer::timeout, this, &TMPEGPlayer::TickFromTimer);
        FEndWatch = new QTimer(this);
        FEndWatch->setTimerType(Qt::PreciseTimer);
        FEndWatch->setInterval(kEndWatchMs);
        connect(FEndWatch, &QTimer::timeout, this, [this] {
            if (Ended())
                TickFromTimer();
            else if (!FOpened || !FPlaying || FPaused)
                FEndWatch->stop(); // the poll's next tick starts it again when it plays on
        });
    }
    StopTimers();
    // Zero stands for no polling and StartTimer tests for it; a started QTimer with interval 0
    // would fire on every pass of the event loop.
    FTimer->setInterval(FUseTimer ? FTimerFreq : 0);
    FStreamLength = 0;
}

void TMPEGPlayer::Open()
{
    RequireLoaded();
    if (FOpened)
        Close();
    FOpened = false;
    // The last argument comes back to each callback as Self, which is how the static functions
    // find their player.
    if (FFromStream) {
        FExports->open(nullptr, 1, &TMPEGPlayer::StreamOpen, &TMPEGPlayer::StreamClose,
                       &TMPEGPlayer::StreamRestart, &TMPEGPlayer::StreamRead,
                       &TMPEGPlayer::StreamSeek, &TMPEGPlayer::StreamSize, this);
    } else {
        if (FStreamName.isEmpty())
            throw TMPEGError(QStringLiteral("Can't play non-specified stream"), kCodeNoStream);
        // The whole name goes across: cutting it to a fixed buffer could name another file.
        const QByteArray name = QFile::encodeName(FStreamName);
        FExports->open(name.constData(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr);
    }
    CheckError();
    FOpened = true;
    // 1 means opened but not yet played. The first Play raises it to 2, and from then on Play goes
    // through Restart instead of a fresh start.
    FPlayedXTimes = 1;
    FStreamLength = GetLength();
    if (FAutoPlay)
        Play();
}

void TMPEGPlayer::Play()
{
    RequireLoaded();
    // Tested before FPlaying, which stays true during a pause; the other way round Play would
    // return without resuming.
    if (FPaused) {
        Pause(false);
        return;
    }
    if (FPlaying)
        return;
    if (!FOpened) {
        Open();
        // With AutoPlay, Open has started playing already.
        if (!FOpened || FPlaying)
            return;
    }
    if (FPlayedXTimes > 1) {
        Restart();
        return;
    }
    // Priority and device are handed over only on a first start; Restart sends neither.
    FExports->setPriority(FPriority);
    CheckError();
    const QByteArray outName = QFile::encodeName(FOutFilename);
    FExports->setOutputDevice(FDevice, outName.constData());
    CheckError();
    // The library keeps the address of FEnded to report the end, so this object has to outlive the
    // playback.
    const qint32 result = FExports->play(FStartPos, FEndPos, &FEnded);
    FLastError = FExports->lastError();
    // CheckError would not do here, as a nonzero result counts as failure even when the error code
    // is 0.
    if (FLastError > 0 || result != 0)
        Raise(FLastError);
    FPlaying = true;
    ++FPlayedXTimes;
    StartTimer();
}

void TMPEGPlayer::TickFromTimer()
{
    // Exceptions must not leave a slot called by Qt's event loop, so they become a signal.
    // Stopping the timers first keeps the same failure from being reported on every tick.
    try {
        TimerTick();
    } catch (const TMPEGError &error) {
        StopTimers();
        Q_EMIT TimerTickFailed(error.Message(), error.ErrorCode());
    } catch (const std::exception &error) {
        // From an event handler: the event loop cannot carry it either.
        StopTimers();
        Q_EMIT TimerTickFailed(QString::fromLocal8Bit(error.what()), 0);
    }
}

void TMPEGPlayer::StopTimers()
{
    if (FTimer)
        FTimer->stop();
    if (FEndWatch)
        FEndWatch->stop();
}

void TMPEGPlayer::StartTimer()
{
    if (FUseTimer && FTimer && FTimer->interval() != 0) {
        FTimer->start();
        // Reports a position at once instead of one interval later. An error in this tick is
        // thrown to the caller of Play or Restart, not sent as TimerTickFailed.
        TimerTick();
    }
}

void TMPEGPlayer::Restart()
{
    RequireLoaded();
    if (!FOpened)
        Raise(2);
    // Cleared before the library starts again: an end mark left from the last run would make the
    // first tick report the end at once.
    SetEnded(0);
    FExports->restart();
    CheckError();
    FPlaying = true;
    FPaused = false; // the library plays from the start, paused or not before
    ++FPlayedXTimes;
    StartTimer();
}

void TMPEGPlayer::Pause(bool Value)
{
    RequireLoaded();
    // With nothing playing, a resume is accepted quietly, while a pause raises code 2.
    if (!FPlaying || Ended()) {
        FPaused = false;
        if (Value)
            Raise(2);
        return;
    }
    // The library's argument is the reverse of Value: 0 pauses, 1 resumes.
    FExports->pause(Value ? 0 : 1);
    CheckError();
    FPaused = Value;
}

void TMPEGPlayer::Stop()
{
    if (!FPlaying || Ended())
        Raise(2);
    RequireLoaded();
    FExports->stop();
    CheckError();
    // Changed only once the library has accepted the stop. The stream stays open and the play
    // count stands, so the next Play restarts it. A running timer finds FPlaying false on its next
    // tick and stops.
    FPlaying = false;
    FPaused = false;
}

void TMPEGPlayer::Close()
{
    RequireLoaded();
    // Unlike in Stop, the state is cleared before the library call, so the player counts as closed
    // even when that call fails.
    FOpened = false;
    FPaused = false;
    FPlaying = false;
    FPlayedXTimes = 0;
    FExports->close();
    CheckError();
}

void TMPEGPlayer::Seek(qint32 Position)
{
    RequireLoaded();
    FExports->seek(Position);
    CheckError();
}

qint32 TMPEGPlayer::GetFrequency()
{
    RequireLoaded();
    const qint32 value = FExports->getFrequency();
    // A failed query throws here, so its value does not reach the caller. The other getters down
    // to GetLength work the same way.
    CheckError();
    return value;
}

qint32 TMPEGPlayer::GetBitrate()
{
    RequireLoaded();
    const qint32 value = FExports->getBitrate();
    CheckError();
    return value;
}

qint32 TMPEGPlayer::GetPlayerMode()
{
    RequireLoaded();
    const qint32 value = FExports->getPlayerMode();
    CheckError();
    return value;
}

qint32 TMPEGPlayer::GetCurrentPos()
{
    RequireLoaded();
    const qint32 value = FExports->getCurrentPos();
    CheckError();
    return value;
}

qint32 TMPEGPlayer::GetLength()
{
    RequireLoaded();
    const qint32 value = FExports->getLength();
    CheckError();
    return value;
}

bool TMPEGPlayer::GetOutputPeak(qint32 &Left, qint32 &Right)
{
    RequireLoaded();
    // Zeroed first, so the caller has defined values even when false is returned. A failed peak
    // query does not throw.
    Left = 0;
    Right = 0;
    if (!FExports->getOutputPeak)
        return false;
    return FExports->getOutputPeak(&Left, &Right) == 0;
}

QString TMPEGPlayer::OutputFailure() const
{
    if (!FLoaded || !FExports->getOutputFailure)
        return QString();
    // The first call, without a buffer, only asks for the length. A length of 12 gives a buffer of
    // 13 bytes, with room for the closing zero, and the text is then cut at its first zero.
    const qint32 length = FExports->getOutputFailure(nullptr, 0);
    if (length <= 0)
        return QString();
    QByteArray text(length + 1, '\0');
    FExports->getOutputFailure(text.data(), qint32(text.size()));
    text.truncate(qstrnlen(text.constData(), text.size()));
    return QString::fromUtf8(text);
}

void TMPEGPlayer::TimerTick()
{
    if (!FOpened || !FPlaying) {
        StopTimers();
        return;
    }
    qint32 pos = GetCurrentPos();
    if (pos > FStreamLength)
        pos = 0;
    if (OnPosUpdate)
        OnPosUpdate(pos, FStreamLength);
    // Read after the position has been reported, so listeners get a last position before the end.
    const quint8 ended = EndedValue();
    if (ended == kEndedOutputLost) {
        StopTimers();
        FPlaying = false;
        FPaused = false;
        if (OnOutputLost) {
            // Cleared before the handler runs, since the handler may start the next song and a
            // later clear could wipe that song's own mark. With no handler the byte stays set and
            // Ended() goes on returning true.
            SetEnded(0);
            OnOutputLost(this);
        }
    } else if (ended) {
        StopTimers();
        FPlaying = false;
        if (OnPlayEnd) {
            SetEnded(0);
            OnPlayEnd(this);
        }
    } else if (FEndWatch && FTimer && FTimer->isActive() && !FEndWatch->isActive() && !FPaused &&
               qint64(FStreamLength) - pos <= qint64(FTimer->interval()) + kEndWatchLeadMs) {
        // With a 100 ms poll the watch starts once 400 ms or less remain: at 179600 of 180000, but
        // not yet at 179500.
        FEndWatch->start();
    }
}

void TMPEGPlayer::StreamOpen(void *Self, mpd_bool *Nonseekable, void **Context)
{
    auto *player = static_cast<TMPEGPlayer *>(Self);
    // Without a handler the context is null and the library's Nonseekable value is left as it
    // came.
    if (!player->OnOpenStream) {
        *Context = nullptr;
        return;
    }
    bool nonseekable = *Nonseekable != 0;
    player->OnOpenStream(nonseekable, *Context);
    *Nonseekable = nonseekable ? 1 : 0;
}

void TMPEGPlayer::StreamClose(void *Self, void *Context)
{
    auto *player = static_cast<TMPEGPlayer *>(Self);
    if (player->OnCloseStream)
        player->OnCloseStream(Context);
}

void TMPEGPlayer::StreamRestart(void *Self, void *Context, mpd_bool *Res)
{
    auto *player = static_cast<TMPEGPlayer *>(Self);
    // No handler means failure. With one, the library's incoming value is the starting value, so a
    // handler that leaves res alone changes nothing.
    bool res = false;
    if (player->OnRestartStream) {
        res = *Res != 0;
        player->OnRestartStream(Context, res);
    }
    *Res = res ? 1 : 0;
}

void TMPEGPlayer::StreamRead(void *Self, void *Context, void *Buffer, uint32_t BytesToRead,
                             uint32_t *BytesRead, mpd_bool *Res)
{
    auto *player = static_cast<TMPEGPlayer *>(Self);
    bool res = false;
    if (player->OnReadStream) {
        res = *Res != 0;
        // A local copy carries the count in and out; without a handler the library's count is not
        // touched and the read reports failure.
        quint32 read = *BytesRead;
        player->OnReadStream(Context, Buffer, BytesToRead, read, res);
        *BytesRead = read;
    }
    *Res = res ? 1 : 0;
}

void TMPEGPlayer::StreamSeek(void *Self, void *Context, int32_t NumBytes, int32_t MoveMethod,
                             int32_t *Res)
{
    auto *player = static_cast<TMPEGPlayer *>(Self);
    // With no handler the seek answers -1, as StreamSize does for a size it cannot ask for.
    if (!player->OnSeekStream) {
        *Res = -1;
        return;
    }
    qint32 res = *Res;
    player->OnSeekStream(Context, NumBytes, MoveMethod, res);
    *Res = res;
}

void TMPEGPlayer::StreamSize(void *Self, void *Context, int32_t *Res)
{
    auto *player = static_cast<TMPEGPlayer *>(Self);
    if (!player->OnGetStreamSize) {
        *Res = -1;
        return;
    }
    qint32 res = *Res;
    player->OnGetStreamSize(Context, res);
    *Res = res;
}
