#pragma once

#include "base/ProgressGauge.h"
#include "base/Prompts.h"
#include "mpeg/MPEGAudio.h"
#include "songs/SongLists.h"

#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

// A temporary folder to build playlists and song files in.
class TempTree
{
public:
    TempTree() { EXPECT_TRUE(m_dir.isValid()); }

    QString path(const QString &name = {}) const
    {
        return name.isEmpty() ? m_dir.path() + QLatin1Char('/') : m_dir.filePath(name);
    }
    // Writes the bytes to name (folders made as needed) and returns the full name.
    QString file(const QString &name, const QByteArray &bytes = {}) const
    {
        const QString full = path(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(full).absolutePath()));
        QFile f(full);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(full);
        f.write(bytes);
        return full;
    }
    // A copy of one of the analyser's fixture files.
    QString song(const QString &name,
                 const QString &fixture = QStringLiteral("id3v1-only.mp3")) const
    {
        QFile src(fixturesDir() + QStringLiteral("/mpeg/") + fixture);
        EXPECT_TRUE(src.open(QIODevice::ReadOnly));
        return file(name, src.readAll());
    }
    QString dir(const QString &name) const
    {
        EXPECT_TRUE(QDir().mkpath(path(name)));
        return path(name);
    }

private:
    QTemporaryDir m_dir;
};

// The tag of id3v1-only.mp3 names it so; cbr128-stereo-44k.mp3 has no tag.
inline const QString kTaggedName = QStringLiteral("Band - Only Version One");

// Names songs from their tags through a real analyser, as the main window does.
class AnalyserTags : public SongTagReader
{
public:
    explicit AnalyserTags(Prompts *prompts = nullptr) : analyser(prompts) {}
    std::optional<SongTag> readTag(const QString &fileName) override
    {
        ++reads;
        analyser.SetFileName(fileName);
        if (!analyser.IsValid() || !analyser.HasTag())
            return std::nullopt;
        return SongTag{analyser.GetArtist(), analyser.GetTitle()};
    }
    TMPEGAudio analyser;
    int reads = 0;
};

class RecordingGauge : public ProgressGauge
{
public:
    void showGauge() override
    {
        shown = true;
        ++shows;
    }
    void setPercent(int percent) override { percents.push_back(percent); }
    void hideGauge() override { shown = false; }
    bool shown = false;
    int shows = 0;
    std::vector<int> percents;
};

inline QStringList songNames(const SongListModel &m)
{
    QStringList out;
    for (const SongEntry &e : m.entries())
        out << e.songName;
    return out;
}

inline QStringList fileNames(const SongListModel &m)
{
    QStringList out;
    for (const SongEntry &e : m.entries())
        out << e.fileName;
    return out;
}

// Sets the current folder for one test.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString &folder) : m_old(QDir::currentPath())
    {
        EXPECT_TRUE(QDir::setCurrent(folder));
    }
    ~CurrentFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};
