#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Small file helpers for the tag editor's tests: fixtures are copied before a test edits them.
namespace TagFiles {

inline QString fixture(const char *name)
{
    return QStringLiteral(VPLINQ_FIXTURES "/tags/") + QLatin1String(name);
}

inline QByteArray read(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

inline void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A writable copy of a fixture.
inline QString copy(const char *name, const QString &dir, const QString &as = {})
{
    const QString to = dir + QLatin1Char('/') + (as.isEmpty() ? QLatin1String(name) : as);
    write(to, read(fixture(name)));
    return to;
}

// The 128-byte tag a writer makes of these fields: zero-filled texts, track at 126, genre at 127.
inline QByteArray tag(const QByteArray &title, const QByteArray &artist, const QByteArray &album,
                      const QByteArray &year, const QByteArray &comment, int track, int genre)
{
    QByteArray t(128, '\0');
    t.replace(0, 3, "TAG");
    t.replace(3, title.size(), title);
    t.replace(33, artist.size(), artist);
    t.replace(63, album.size(), album);
    t.replace(93, year.size(), year);
    t.replace(97, comment.size(), comment);
    t[126] = char(track);
    t[127] = char(genre);
    return t;
}

} // namespace TagFiles
