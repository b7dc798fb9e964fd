#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

// 10,000 song files in 100 folders under root, hard links to one fixture (copies on another
// file system); made once, found again by later runs.
inline QStringList makeSongTree(const QString &root)
{
    const QString fixture = QStringLiteral(VPLINQ_FIXTURES "/mpeg/cbr128-stereo-44k.mp3");
    const QByteArray source = QFile::encodeName(fixture);
    QStringList files;
    for (int d = 0; d < 100; ++d) {
        const QString dir =
            QStringLiteral("%1/songs/d%2").arg(root).arg(d, 3, 10, QLatin1Char('0'));
        QDir().mkpath(dir);
        for (int i = 0; i < 100; ++i) {
            const QString f =
                QStringLiteral("%1/Song %2.mp3").arg(dir).arg(i, 3, 10, QLatin1Char('0'));
            if (!QFileInfo::exists(f) &&
                ::link(source.constData(), QFile::encodeName(f).constData()) != 0)
                QFile::copy(fixture, f);
            files << f;
        }
    }
    return files;
}
