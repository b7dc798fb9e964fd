/*
 * Saves the play list as an extended M3U file with one extra comment line for the row and
 * position, and reads it back. write() puts that line ahead of the entries and read() relies on
 * this, because it compares the saved row with each entry as it passes.
 */
#include "songs/QueueFile.h"

#include "base/FileNames.h"
#include "base/TextFile.h"
#include "base/WholeFileWriter.h"
#include "songs/PlaylistLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kPosition = QStringLiteral("#VPLINQ-POSITION:");
const QString kExtInf = QStringLiteral("#EXTINF:");

using PlaylistLine::oneLine;

} // namespace

QString QueueFile::besideSettings(const QString &settingsFile)
{
    return QFileInfo(settingsFile).absoluteDir().filePath(QStringLiteral("VPlinq-queue.m3u"));
}

bool QueueFile::write(const QString &fileName, const SongListModel &playList, int row,
                      qint32 positionMs)
{
    QString text = QStringLiteral("#EXTM3U\r\n");
    text += kPosition + QString::number(row) + QLatin1Char(',') +
            QString::number(std::max<qint32>(positionMs, 0)) + QStringLiteral("\r\n");
    for (const SongEntry &e : playList.entries()) {
        text += kExtInf + QStringLiteral("0,") + oneLine(e.songName) + QStringLiteral("\r\n");
        text += oneLine(e.fileName) + QStringLiteral("\r\n");
    }
    WholeFileWriter file(fileName);
    // The steps stop at the first failure, so commit() is reached only after the whole text was
    // written.
    return file.open() && file.write(text.toUtf8()) && file.commit();
}

QueueFile::Saved QueueFile::read(const QString &fileName)
{
    Saved saved;
    QFile file(fileName);
    if (!FileNames::isRegularFile(fileName) || !file.open(QIODevice::ReadOnly))
        return saved;
    int savedRow = -1;
    qint32 savedPos = 0;
    int index = 0; // entries as the file lists them
    QString name;
    for (const QString &raw : TextFile::splitLines(TextFile::decode(file.readAll()))) {
        const QString line = raw.trimmed();
        if (line.startsWith(kPosition)) {
            const QStringList parts = line.mid(kPosition.size()).split(QLatin1Char(','));
            bool rowOk = false, posOk = false;
            const int r = parts.value(0).toInt(&rowOk);
            const qint32 p = parts.value(1).toInt(&posOk);
            // A line with a missing, extra or non-numeric part is ignored, which leaves the row at
            // -1.
            if (parts.size() == 2 && rowOk && posOk) {
                savedRow = r;
                savedPos = std::max<qint32>(p, 0);
            }
        } else if (line.startsWith(kExtInf)) {
            const QString rest = line.mid(kExtInf.size());
            // Cuts at the first comma only, so a name may hold commas itself; without one,
            // indexOf() gives -1 and the whole rest is the name.
            name = rest.mid(rest.indexOf(QLatin1Char(',')) + 1);
        } else if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            const QString path = raw; // a file name may end in blanks
            if (QDir::isAbsolutePath(path) && FileNames::isRegularFile(path)) {
                // index counts skipped files too, while the returned row counts kept ones: with
                // saved row 2 and the first file gone, the entry comes back as row 1.
                if (index == savedRow) {
                    saved.row = int(saved.entries.size());
                    saved.positionMs = savedPos;
                }
                saved.entries.push_back(
                    {name.isEmpty() ? FileNames::baseNameWithoutExtension(path) : name, path});
            }
            // Cleared for a skipped file as well, or its name would pass to the next path.
            name.clear();
            ++index;
        }
    }
    return saved;
}
