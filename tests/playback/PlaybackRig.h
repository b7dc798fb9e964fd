#pragma once
// A playback controller over real song lists and a real TMPEGPlayer that has loaded the fake
// decoder library; the song files are empty files in a temporary folder (the fake reads nothing).

#include "FakeDecoderControl.h"
#include "ScriptedPrompts.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "player/RandomSource.h"
#include "settings/Protection.h"
#include "songs/SongLists.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

struct PlaybackRig
{
    explicit PlaybackRig(quint32 seed = 7, bool load = true)
        : random(seed), protection(prompts), fake(QStringLiteral(FAKE_DECODER_DIR))
    {
        player.SetPathToDLL(QStringLiteral(FAKE_DECODER_DIR));
        player.SetTimerFreq(1000);
        player.SetUseTimer(true);
        if (load)
            player.LoadDecoder();
        controller = std::make_unique<PlaybackController>(lists, player, prompts, random);
        controller->setProtection(&protection);
        controller->setProgramFolder(dir.path() + QLatin1Char('/'));
        // The meter has its own tests; here it stays closed.
        controller->peakPanelCollapsed();
        lists.setProtectionCheck(
            [this](Protection::Action action) { return protection.check(action); });
        if (fake.loaded())
            fake.reset();
    }

    QString file(const QString &name)
    {
        const QString path = dir.filePath(name + QStringLiteral(".mp3"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    // Appends songs named by the letters to the play list (or the available list).
    void playList(const QString &names)
    {
        for (const QChar c : names)
            lists.playList().append(QString(c), file(QString(c)));
    }
    void available(const QString &names)
    {
        for (const QChar c : names)
            lists.available().append(QString(c), file(QString(c)));
    }
    QString playListNames() const
    {
        QString s;
        for (const SongEntry &e : lists.playList().entries())
            s += e.songName;
        return s;
    }
    QString currentName() const
    {
        const int row = lists.currentSongRow();
        return row < 0 ? QString() : lists.playList().at(row).songName;
    }
    QString selectedName() const
    {
        const int row = lists.selectedPlayListRow();
        return row < 0 ? QString() : lists.playList().at(row).songName;
    }
    // Base names of the history's files.
    QString historyNames() const
    {
        QString s;
        for (const QString &f : lists.history())
            s += f.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
        return s;
    }
    void select(int row) { lists.selectInPlayList(row); }
    // Lets the fake report the end of the song at the next poll tick.
    void endSong()
    {
        ASSERT_TRUE(fake.setEnded(1));
        player.TimerTick();
    }
    const PlayerPanelState &state() const { return controller->state(); }
    // Plays the entry at row through the play list's double click.
    void playRow(int row)
    {
        select(row);
        controller->playListDoubleClick();
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    SongLists lists;
    TMPEGPlayer player;
    RandomSource random;
    Protection protection;
    FakeDecoderControl fake;
    std::unique_ptr<PlaybackController> controller;
};
