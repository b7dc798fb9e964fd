// Reads arbitrary bytes as an ID3v2 tag, and loads them as a song file that names its song
// from such a tag.
#include "mpeg/ID3v2Tag.h"
#include "mpeg/MPEGAudio.h"
#include "mpeg/NamingTag.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<ID3v2Tag> tag = ID3v2Tag::fromBytes(bytes);
    if (tag && (tag->version < 2 || tag->version > 4 || tag->year < 0 || tag->track < 0))
        std::abort();

    static const int fd = memfd_create("id3v2-fuzz", 0);
    if (fd < 0)
        std::abort();
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size)))
        std::abort();
    TMPEGAudio mpeg;
    mpeg.SetReadID3v2(ID3v2Use::Preferred);
    mpeg.SetFileName(path);
    // The analyser reads the same tag the bytes hold, or none when the file is no valid audio.
    if (mpeg.ID3v2() && (!mpeg.IsValid() || !tag || mpeg.ID3v2()->title != tag->title))
        std::abort();
    const NamingTag naming = NamingTag::of(mpeg, ID3v2Use::Preferred);
    (void)(naming.artist + naming.title + naming.album);
    return 0;
}
