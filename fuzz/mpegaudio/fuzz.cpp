// Loads arbitrary bytes as a song file, then writes and removes a tag on it.
#include "base/EventPump.h"
#include "mpeg/MPEGAudio.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Tries to start a second load from inside the pump, as a nested command could.
class NestingPump : public EventPump
{
public:
    // Does nothing until mpeg is set, which happens only after the TMPEGAudio constructor has
    // returned.
    void pump() override
    {
        if (mpeg)
            mpeg->SetFileName(QStringLiteral("/nonexistent"));
    }
    bool isEnding() const override { return false; }
    TMPEGAudio *mpeg = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One memory file serves all inputs of the process. Its /proc/self/fd path lets the loader
    // open it by name like a song on disk.
    static const int fd = memfd_create("mpegaudio-fuzz", 0);
    if (fd < 0)
        std::abort();
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    // Emptied first, or a short input would keep the tail of a longer one or of a tag written in
    // the last run. pwrite starts at offset 0 whatever the descriptor's position.
    if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size)))
        std::abort();

    NestingPump pump;
    TMPEGAudio mpeg(nullptr, &pump);
    pump.mpeg = &mpeg;
    mpeg.SetFileName(path);
    if (mpeg.LastResult() != 0 && mpeg.LastResult() != TMPEGAudio::ResultIgnore)
        std::abort();
    if (mpeg.IsValid() && (mpeg.SampleRate() <= 0 || mpeg.Version() == 0 || mpeg.Layer() == 0))
        std::abort();
    (void)mpeg.DurationTime().toString();
    (void)mpeg.FileDateTime();
    (void)mpeg.GenreText();
    (void)(mpeg.VersionText() + mpeg.LayerText() + mpeg.ModeText());
    (void)(mpeg.GetArtist() + mpeg.GetTitle());

    if (mpeg.IsValid()) {
        // Neither character is in Latin-1, so the comment has to pass through the tag's text
        // conversion.
        mpeg.SetComment(mpeg.Comment() + QStringLiteral("\u20ac\u4e00"));
        // The cast keeps the low byte, so the input's length picks the track: 300 bytes give track
        // 44.
        mpeg.SetTrack(uint8_t(size));
        if (mpeg.WriteTag() != 0)
            std::abort();
        if (mpeg.RemoveTag() != 0)
            std::abort();
    }
    return 0;
}
