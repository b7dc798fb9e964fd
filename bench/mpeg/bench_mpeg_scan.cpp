// Analysing a tree of song files through SetFileName, against a bare open + read 4 KiB + read
// the last 128 bytes + close over the same files, in the same run, page cache warm.
//
// bench_mpeg_scan [FILES [ROUNDS [DIR]]]   (defaults: 10000 files, 5 rounds, a temporary folder)

#include "mpeg/MPEGAudio.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray be32(quint32 w)
{
    // Most significant byte first, whatever the byte order of the machine: 0xFFFB9064 becomes FF
    // FB 90 64. The explicit length on the return keeps zero bytes, which the sizes in the tag
    // contain.
    const char b[4] = {char(w >> 24), char(w >> 16), char(w >> 8), char(w)};
    return QByteArray(b, 4);
}

// 40 frames of MPEG 1 Layer III at 128 kbit/s (about a second) and an ID3v1 tag.
QByteArray song(int n)
{
    QByteArray bytes;
    for (int i = 0; i < 40; ++i) {
        // Every third frame carries one padding byte, flagged in its header (0x92 instead of
        // 0x90). At 128 kbit/s and 44.1 kHz a frame is 144 * 128000 / 44100 = 417.96 bytes, so
        // lengths alternate between 417 (4 + 413) and 418 (4 + 414). Header and filler must change
        // together, or the next header is not where the frame length puts it.
        const bool padded = i % 3 == 1;
        bytes += be32(padded ? 0xFFFB9264 : 0xFFFB9064);
        bytes += QByteArray(padded ? 414 : 413, '\x5a');
    }
    // ID3v1 has fixed offsets: title at 3, artist at 33, genre in byte 127. Each replace puts in
    // as many bytes as it takes out, so the tag stays at 128 bytes.
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    const QByteArray title = "Song " + QByteArray::number(n);
    tag.replace(3, title.size(), title);
    tag.replace(33, 4, "Band");
    tag[127] = char(n % 126);
    return bytes + tag;
}

// An ID3v2.3 tag with one 300 KB picture frame.
QByteArray pictureTag()
{
    QByteArray picture(300 * 1024, '\0');
    auto *rng = QRandomGenerator::global();
    for (char &c : picture)
        c = char(rng->bounded(0xFF)); // no 0xFF: no sync words
    // The text in front of the picture contains zero bytes, hence the explicit 19: encoding (1),
    // MIME type with its terminator (11), picture type (1), description with its terminator (6).
    // Change the literal and the count must follow.
    QByteArray frame = QByteArray("\0image/jpeg\0\3cover\0", 19) + picture;
    QByteArray apic = "APIC" + be32(quint32(frame.size())) + QByteArray(2, '\0') + frame;
    const quint32 n = quint32(apic.size());
    // The tag size is stored with 7 bits per byte, unlike the plain 32-bit frame size above. Here
    // n is 10 + 19 + 307200 = 307229, giving the bytes 0, 18, 96, 29. It leaves out the 10-byte
    // tag header.
    const char size[4] = {char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F),
                          char(n & 0x7F)};
    return QByteArray("ID3\3\0\0", 6) + QByteArray(size, 4) + apic;
}

std::vector<QString> makeTree(const QString &root, int count)
{
    const QByteArray v2 = pictureTag();
    std::vector<QString> files;
    for (int i = 0; i < count; ++i) {
        // A hundred files to a folder: file 250 becomes 002/00250 Song.mp3. The folder is made
        // when its first file comes up, so the loop has to run in order.
        const QString dir = QStringLiteral("%1/%2").arg(root).arg(i / 100, 3, 10, QChar('0'));
        if (i % 100 == 0)
            QDir().mkpath(dir);
        const QString path = QStringLiteral("%1/%2 Song.mp3").arg(dir).arg(i, 5, 10, QChar('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        // The picture tag goes in front of the frames, so the analyser has to get past 300 KB to
        // reach the first one in these files.
        if (i % 3 == 0)
            f.write(v2);
        f.write(song(i));
        files.push_back(path);
    }
    return files;
}

double bareLoop(const std::vector<QByteArray> &paths)
{
    char head[4096];
    char tail[128];
    size_t sum = 0;
    QElapsedTimer t;
    t.start();
    for (const QByteArray &p : paths) {
        const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            qFatal("open failed");
        sum += size_t(::pread(fd, head, sizeof head, 0));
        // The file size comes from seeking to the end; pread takes its own offsets, so the moved
        // position does not matter.
        const off_t end = ::lseek(fd, 0, SEEK_END);
        sum += size_t(::pread(fd, tail, sizeof tail, end - 128));
        ::close(fd);
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    if (sum == 0)
        qFatal("nothing read");
    return seconds;
}

double analyserLoop(const std::vector<QString> &files, int *valid)
{
    // One object serves all files, so its construction stays out of the measured time and
    // SetFileName has to replace the previous file's results.
    TMPEGAudio mpeg;
    int ok = 0;
    QElapsedTimer t;
    t.start();
    for (const QString &f : files) {
        mpeg.SetFileName(f);
        ok += mpeg.IsValid() && mpeg.HasTag();
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    *valid = ok;
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? atoi(argv[2]) : 5;
    QTemporaryDir tmp;
    // A folder given as DIR keeps the generated files afterwards; the temporary one is deleted
    // when tmp goes out of scope.
    const QString root = argc > 3 ? QString::fromLocal8Bit(argv[3]) : tmp.path();

    QElapsedTimer make;
    make.start();
    const std::vector<QString> files = makeTree(root, count);
    // Names are encoded ahead of time so that the bare loop times system calls and not string
    // conversion.
    std::vector<QByteArray> paths;
    for (const QString &f : files)
        paths.push_back(QFile::encodeName(f));
    std::printf("tree: %d files (a third with a 300 KB picture) made in %.1f s\n", count,
                double(make.elapsed()) / 1000);

    int valid = 0;
    bareLoop(paths); // warm the cache and the label lookup
    analyserLoop(files, &valid);
    // Timing means little if files are rejected early, so each one must parse as valid and show a
    // tag before the rounds start.
    if (valid != count)
        qFatal("only %d of %d files valid with a tag", valid, count);

    std::vector<double> bare, analyser;
    // Both loops run in every round, so a slow spell of the machine tends to hit both sides of the
    // ratio.
    for (int r = 0; r < rounds; ++r) {
        bare.push_back(bareLoop(paths));
        analyser.push_back(analyserLoop(files, &valid));
    }
    std::sort(bare.begin(), bare.end());
    std::sort(analyser.begin(), analyser.end());
    const double b = bare[bare.size() / 2];
    const double a = analyser[analyser.size() / 2];
    // Seconds per pass become time per file: 0.05 s over 10000 files is 5 us/file, or 200000
    // files/s.
    std::printf("bare open+read 4 KiB+read 128+close: %8.2f us/file %9.0f files/s (median of %d)\n",
                b * 1e6 / count, count / b, rounds);
    std::printf("TMPEGAudio::SetFileName:             %8.2f us/file %9.0f files/s (median of %d)\n",
                a * 1e6 / count, count / a, rounds);
    std::printf("ratio analyser / bare: %.2f\n", a / b);
    return 0;
}
