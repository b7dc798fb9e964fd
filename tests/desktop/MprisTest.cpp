/*
 * Drives the player through its MPRIS interface on a private message bus and checks the answers,
 * the state of the rig and the calls that reached the rig's fake decoder. The fixture opens one
 * named connection for the service and another for the client, so each call and notice really
 * crosses the bus. Service, client and tests share one thread, so any wait for an answer or a
 * notice must let events run. The decoder side counts in milliseconds and MPRIS in microseconds,
 * which is why expected values differ by a factor of 1000. Tests set up songs and fake state
 * first, then act over the bus and read the properties back.
 */
#include "desktop/MprisService.h"

#include "ID3v2Bytes.h"
#include "PlaybackRig.h"
#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <csignal>

namespace {

const QString kService = QStringLiteral("org.mpris.MediaPlayer2.vplinq");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Records the player's PropertiesChanged notices.
class ChangeRecorder : public QObject
{
    Q_OBJECT
public:
    // In order of arrival, so last() is the newest notice. It fills while events run, not at the
    // moment a property changes.
    QList<QVariantMap> changes;
public Q_SLOTS:
    // SetUp connects this slot by its text signature, which is looked up at run time; a changed
    // parameter list must be changed there too. The unnamed third argument holds properties
    // announced without a value, and those are not recorded.
    void changed(const QString &interface, const QVariantMap &props, const QStringList &)
    {
        if (interface == kPlayer)
            changes << props;
    }
};

// One bus, rig and service per test. When an assertion in SetUp fails, the test body is skipped
// but TearDown still runs, so TearDown must cope with a service that was never made.
class MprisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        service =
            std::make_unique<MprisService>(*rig.controller, rig.lists, rig.player, &rig.protection);
        // Qt keeps connections by name, and a different name means a separate connection. With a
        // single name for both sides, client and service would share one connection.
        ASSERT_TRUE(service->registerOn(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("service"))));
        client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("client"));
        ASSERT_TRUE(client.isConnected());
        // Connected before a test touches the player, so no notice of the test's own changes is
        // missed. The assertion also catches a slot signature that does not match.
        ASSERT_TRUE(client.connect(kService, kPath,
                                   QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"), &recorder,
                                   SLOT(changed(QString, QVariantMap, QStringList))));
        // Next and Previous must follow the order of the list; the tests expect the second row
        // after the first.
        rig.controller->setRandom(false);
    }
    void TearDown() override
    {
        // The service goes while the rig it was built on and its connection are still there.
        service.reset();
        // connectToBus returns the existing connection when a name is already in use. Were the
        // names kept, the next test would get connections to this test's bus instead of its own.
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }

    // A call as a media key or desktop widget makes it; the reply is waited for with events
    // running, since the service answers on this thread.
    QDBusMessage call(const QString &interface, const QString &method,
                      const QVariantList &args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        m.setArguments(args);
        // With QDBus::Block the call would sit here until it timed out, as the service could not
        // run to answer it.
        return client.call(m, QDBus::BlockWithGui);
    }
    // For calls that must be answered without an error, which includes those the service accepts
    // and ignores. Calls expected to be refused go through call(), where the test looks at the
    // error itself.
    void player(const QString &method, const QVariantList &args = {})
    {
        const QDBusMessage reply = call(kPlayer, method, args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
    }
    // A failed read gives an invalid QVariant, which the callers see as false, 0 or an empty
    // string.
    QVariant property(const QString &interface, const QString &name)
    {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        // Get returns its value wrapped in a D-Bus variant, so one layer has to come off before
        // the value can be converted.
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    QVariant playerProperty(const QString &name) { return property(kPlayer, name); }
    QVariantMap metadata()
    {
        // The map arrives still in its wire form, as a QDBusArgument; toMap() would give an empty
        // map, while qdbus_cast unpacks it.
        return qdbus_cast<QVariantMap>(playerProperty(QStringLiteral("Metadata")));
    }
    QString status() { return playerProperty(QStringLiteral("PlaybackStatus")).toString(); }

    PrivateBus bus;
    PlaybackRig rig;
    // Declared after the rig, so it is destroyed before it even without the reset in TearDown.
    std::unique_ptr<MprisService> service;
    // There is no default constructor; the empty name gives an unconnected object until SetUp
    // assigns the real connection.
    QDBusConnection client{QString()};
    ChangeRecorder recorder;
};

} // namespace

TEST_F(MprisTest, NamesThePlayerOnTheBus)
{
    EXPECT_EQ(service->serviceName(), kService);
    const QString root = QStringLiteral("org.mpris.MediaPlayer2");
    EXPECT_EQ(property(root, QStringLiteral("Identity")).toString(),
              QStringLiteral("Vorlix-Plinq"));
    EXPECT_EQ(property(root, QStringLiteral("DesktopEntry")).toString(),
              QStringLiteral("org.example.vplinq"));
    EXPECT_EQ(property(root, QStringLiteral("CanQuit")).toBool(), false);
    EXPECT_EQ(property(root, QStringLiteral("CanRaise")).toBool(), true);
    bool raised = false;
    // The callback holds a reference to a local variable while the service lives on until
    // TearDown, so nothing may raise the player after this body ends.
    service->onRaise = [&] { raised = true; };
    EXPECT_EQ(call(root, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(raised);

    // A second copy on the same bus takes a name of its own.
    MprisService second(*rig.controller, rig.lists, rig.player, &rig.protection);
    // It needs its own connection: the bus sees a name as taken only when a different connection
    // holds it.
    ASSERT_TRUE(
        second.registerOn(QDBusConnection::connectToBus(bus.address(), QStringLiteral("second"))));
    EXPECT_TRUE(second.serviceName().startsWith(kService + QStringLiteral(".instance")));
    // TearDown knows only the two names of the fixture, so this third one is dropped here.
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

TEST_F(MprisTest, MediaKeysDriveThePlayerAndItsStateFollows)
{
    rig.fake.setLength(200'000);
    rig.lists.playList().append(QStringLiteral("Band - First Song"), rig.file(QStringLiteral("a")));
    rig.lists.playList().append(QStringLiteral("Second"), rig.file(QStringLiteral("b")));
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    // The list already holds two songs; a filled list alone is not enough for CanPlay.
    EXPECT_FALSE(playerProperty(QStringLiteral("CanPlay")).toBool()) << "nothing selected";
    rig.select(0);
    EXPECT_TRUE(playerProperty(QStringLiteral("CanPlay")).toBool());
    EXPECT_TRUE(playerProperty(QStringLiteral("CanGoNext")).toBool());

    // From the stopped state the key starts the selected row; the later presses find a song
    // playing and pause it.
    player(QStringLiteral("PlayPause"));
    EXPECT_EQ(rig.currentName(), QStringLiteral("Band - First Song"));
    EXPECT_EQ(status(), QStringLiteral("Playing"));
    const QVariantMap meta = metadata();
    // Artist and title come from the list name, split at " - ": "Band - First Song" gives "Band"
    // and "First Song".
    EXPECT_EQ(meta.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("First Song"));
    EXPECT_EQ(meta.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{"Band"});
    // The fake's 200'000 ms become 200'000'000 µs.
    EXPECT_EQ(meta.value(QStringLiteral("mpris:length")).toLongLong(), 200'000'000);
    EXPECT_EQ(QUrl(meta.value(QStringLiteral("xesam:url")).toString()).toLocalFile(),
              rig.lists.playList().at(0).fileName);
    EXPECT_TRUE(playerProperty(QStringLiteral("CanPause")).toBool());

    rig.fake.setPosition(12'000);
    EXPECT_EQ(playerProperty(QStringLiteral("Position")).toLongLong(), 12'000'000);

    player(QStringLiteral("PlayPause"));
    EXPECT_EQ(status(), QStringLiteral("Paused"));
    player(QStringLiteral("Play"));
    EXPECT_EQ(status(), QStringLiteral("Playing"));
    player(QStringLiteral("Next"));
    EXPECT_EQ(rig.currentName(), QStringLiteral("Second"));
    player(QStringLiteral("Previous"));
    EXPECT_EQ(rig.currentName(), QStringLiteral("Band - First Song"));
    player(QStringLiteral("Stop"));
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    EXPECT_FALSE(playerProperty(QStringLiteral("CanPause")).toBool());
    // MPRIS reserves this object path for the state without a current track, so a client never
    // gets an empty or stale id.
    EXPECT_EQ(metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

    // Every change of state went out as a notice.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Any entry will do, not the last one: the song was resumed, changed and stopped after the
        // pause, so further notices may follow the one sought.
        return std::any_of(recorder.changes.begin(), recorder.changes.end(), [](const auto &c) {
            return c.value(QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Paused");
        });
    }));
    EXPECT_EQ(rig.prompts.count(), 0);
}

// Without sound output nothing plays and the interface says so; a song stopped by a lost output
// stands paused where it was, and Play goes on from there.
TEST_F(MprisTest, WithoutSoundOutputTheStatusIsTrueAndPlayGoesOn)
{
    rig.fake.setLength(200'000);
    rig.playList("AB");
    rig.select(0);
    // Only the next Play fails; the one after it, sent by the same method below, succeeds. CanPlay
    // therefore has to stay true after the failure.
    rig.fake.failNext("Play", MPD_ERR_OUTPUT);
    player(QStringLiteral("Play"));
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    EXPECT_TRUE(playerProperty(QStringLiteral("CanPlay")).toBool());
    EXPECT_FALSE(playerProperty(QStringLiteral("CanPause")).toBool());

    player(QStringLiteral("Play"));
    ASSERT_EQ(status(), QStringLiteral("Playing"));
    rig.fake.setPosition(75'000);
    // Marks the song as ended by a lost output. The player takes this in at its timer tick, which
    // is called by hand here.
    ASSERT_TRUE(rig.fake.setEnded(2));
    rig.player.TimerTick();
    EXPECT_EQ(status(), QStringLiteral("Paused"));
    EXPECT_EQ(playerProperty(QStringLiteral("Position")).toLongLong(), 75'000'000);
    EXPECT_TRUE(playerProperty(QStringLiteral("CanPlay")).toBool());
    EXPECT_FALSE(playerProperty(QStringLiteral("CanPause")).toBool());
    EXPECT_TRUE(playerProperty(QStringLiteral("CanGoNext")).toBool());
    // The interrupted song does not count as played to its end: the list is unchanged and the
    // position stays at 75 s.
    EXPECT_EQ(rig.playListNames(), QStringLiteral("AB"));

    // Clears the recorded calls, so the Play found below can only come from this PlayPause.
    rig.fake.reset();
    player(QStringLiteral("PlayPause"));
    EXPECT_EQ(status(), QStringLiteral("Playing"));
    // Going on means a new Play from 75000 ms, not the lifting of a pause in the decoder.
    EXPECT_TRUE(rig.fake.calls().contains(QStringLiteral("Play(75000,0,ptr)")))
        << rig.fake.calls().join(' ').toStdString();
    EXPECT_EQ(rig.prompts.count(), 0);
}

TEST_F(MprisTest, TheTagThatNamesTheSongGivesArtistTitleAlbumAndTrack)
{
    // Three equal blocks, each with four header bytes and zeros behind them, serve as the audio
    // part of the files.
    QByteArray audio(417, '\0');
    audio.replace(0, 4, QByteArray("\xFF\xFB\x90\x64", 4));
    audio = audio.repeated(3);
    QByteArray v1(128, '\0');
    // Each replace puts in as many bytes as it takes out, for example 5 for "Alpha". Otherwise the
    // later fields would move and the tag would no longer be 128 bytes long.
    v1.replace(0, 3, "TAG").replace(3, 5, "Alpha").replace(33, 4, "Band").replace(63, 2, "LP");
    // This byte counts as a track number only because the byte before it is zero.
    v1[126] = 4;
    using namespace ID3v2Bytes;
    // The track is written as "9/12", number and total; 9 is what has to come out.
    const QByteArray v2 = tag(3, text(3, "TIT2", "Beta") + text(3, "TPE1", "Other Band") +
                                     text(3, "TALB", "Second LP") + text(3, "TRCK", "9/12"));
    // The file is flushed and closed when f goes out of scope, so it is complete before the player
    // reads it.
    const auto song = [&](const QString &name, const QByteArray &bytes) {
        const QString path = rig.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    struct Case
    {
        // The name in the play list, which decides whether a tag is used at all: it has to match
        // the tag's "artist - title".
        QString songName;
        QByteArray bytes;
        QString artist, title, album;
        int track;
    };
    // In the last row the tag says "Band - Alpha" but the list says "Given - Name". The tag is
    // then ignored as a whole, so album is empty and track 0.
    const Case cases[] = {
        {"Band - Alpha", audio + v1, "Band", "Alpha", "LP", 4},
        {"Other Band - Beta", v2 + audio, "Other Band", "Beta", "Second LP", 9},
        // Both tags: the ID3v1 tag names the song (the default rule), so it gives the rest.
        {"Band - Alpha", v2 + audio + v1, "Band", "Alpha", "LP", 4},
        // Named otherwise (a playlist's title): the name alone, split at " - ".
        {"Given - Name", audio + v1, "Given", "Name", "", 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        rig.lists.playList().clear();
        // A new file name for each case keeps one case from reading the tags of another.
        rig.lists.playList().append(c.songName, song(QStringLiteral("t%1").arg(n++), c.bytes));
        rig.select(0);
        player(QStringLiteral("Play"));
        const QVariantMap meta = metadata();
        EXPECT_EQ(meta.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{c.artist})
            << c.songName.toStdString();
        EXPECT_EQ(meta.value(QStringLiteral("xesam:title")).toString(), c.title);
        EXPECT_EQ(meta.value(QStringLiteral("xesam:album")).toString(), c.album);
        EXPECT_EQ(meta.value(QStringLiteral("xesam:trackNumber")).toInt(), c.track);
        player(QStringLiteral("Stop"));
    }

    // With the rule at 2 the ID3v2 tag of the file with both names it.
    service->setTagReading(CodePage(), ID3v2Use::Preferred);
    rig.lists.playList().clear();
    // This file also carries the ID3v1 tag for "Band - Alpha". Album "Second LP" shows that the
    // ID3v2 tag was the one consulted.
    rig.lists.playList().append(QStringLiteral("Other Band - Beta"),
                                song(QStringLiteral("both"), v2 + audio + v1));
    rig.select(0);
    player(QStringLiteral("Play"));
    EXPECT_EQ(metadata().value(QStringLiteral("xesam:album")).toString(), "Second LP");
    EXPECT_EQ(rig.prompts.count(), 0);
}

TEST_F(MprisTest, SeekAndSetPositionMoveWithinTheSong)
{
    rig.fake.setLength(100'000);
    rig.playList("A");
    rig.playRow(0);
    rig.fake.setMode(MPD_MODE_PLAYING);
    rig.fake.setPosition(10'000);
    // SetPosition has to name the track it is meant for, so the id is read from the running song
    // and handed back below.
    const QVariant track = metadata().value(QStringLiteral("mpris:trackid"));
    const auto path = track.value<QDBusObjectPath>();
    ASSERT_FALSE(path.path().isEmpty());
    EXPECT_TRUE(playerProperty(QStringLiteral("CanSeek")).toBool());

    // Seek is relative: 10'000 ms plus 5'000'000 µs gives 15'000 ms. SetPosition is absolute, so
    // 40'000'000 µs gives 40'000 ms whatever the position was.
    player(QStringLiteral("Seek"), {qlonglong(5'000'000)});
    EXPECT_TRUE(rig.fake.calls().contains(QStringLiteral("Seek(15000)")));
    player(QStringLiteral("SetPosition"), {QVariant::fromValue(path), qlonglong(40'000'000)});
    EXPECT_TRUE(rig.fake.calls().contains(QStringLiteral("Seek(40000)")));
    // Another track's id, or a point past the end, is ignored.
    player(QStringLiteral("SetPosition"),
           {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/vplinq/track/0"))),
            qlonglong(50'000'000)});
    // 200 s in a song of 100 s. The call before asked for 50 s, which lies inside the song, so
    // there only the foreign id can be the reason to ignore it.
    player(QStringLiteral("SetPosition"), {QVariant::fromValue(path), qlonglong(200'000'000)});
    EXPECT_FALSE(rig.fake.calls().contains(QStringLiteral("Seek(50000)")));
    EXPECT_FALSE(rig.fake.calls().contains(QStringLiteral("Seek(200000)")));

    // Seeking past the end of the only song ends playing.
    player(QStringLiteral("Seek"), {qlonglong(500'000'000)});
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
}

// A refused call shows no box: it is answered at once with an error, and nothing of it happens.
// Calls come by the thousand without waiting for their answers, as a held media key or any
// program of the user can send them.
TEST_F(MprisTest, ProtectedCallsAreAnsweredWithAnErrorAndNoBox)
{
    rig.playList("AB");
    rig.playRow(0);
    // From a pause, Play, PlayPause and Next would each change something visible if they got
    // through.
    rig.controller->pause();
    rig.protection.setActive(true);
    Protection::ActionSet only{};
    only[int(Protection::Action::Play)] = true;
    only[int(Protection::Action::Next)] = true;
    // Sets exactly these two actions. Stop is thereby known to be free, which the end of the test
    // relies on, and OpenUri is refused although AddSel is not in the set.
    rig.protection.setProtectedSet(only);
    EXPECT_FALSE(playerProperty(QStringLiteral("CanPlay")).toBool());
    EXPECT_FALSE(playerProperty(QStringLiteral("CanGoNext")).toBool());
    rig.fake.reset();
    const QString uri = QUrl::fromLocalFile(rig.file(QStringLiteral("opened"))).toString();

    const QStringList methods{"Play", "PlayPause", "Next", "OpenUri"};
    std::vector<QDBusPendingCall> pending;
    for (int i = 0; i < 2000; ++i) {
        // The four methods take turns, so 2000 calls make 500 of each.
        const QString method = methods[i % methods.size()];
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kPlayer, method);
        if (method == QLatin1String("OpenUri"))
            m.setArguments({uri});
        pending.push_back(client.asyncCall(m));
    }
    // The wait runs the events that both the service and the arriving answers need.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(pending.begin(), pending.end(),
                               [](const QDBusPendingCall &c) { return c.isFinished(); });
        },
        60000));
    for (const QDBusPendingCall &c : pending) {
        // Fatal checks stop at the first wrong answer instead of reporting up to 2000 of them.
        ASSERT_TRUE(c.isError());
        // Written out in full because clients see this name; a changed constant in the service
        // would fail here.
        ASSERT_EQ(c.error().name(), QStringLiteral("org.mpris.MediaPlayer2.vplinq.NotAllowed"));
        ASSERT_EQ(c.error().message(),
                  QStringLiteral("Need first to deactivate the pw-protection."));
    }
    EXPECT_EQ(rig.prompts.count(), 0);
    // The paused song stays paused where it was; OpenUri added nothing.
    EXPECT_EQ(rig.playListNames(), QStringLiteral("AB"));
    EXPECT_EQ(rig.currentName(), QStringLiteral("A"));
    EXPECT_EQ(status(), QStringLiteral("Paused"));
    // Empty since the reset above: not one of the refused calls reached the decoder.
    EXPECT_EQ(rig.fake.calls(), QStringList());

    // What is not protected goes on as before, and unlocked everything does.
    player(QStringLiteral("Stop"));
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    rig.protection.setActive(false);
    EXPECT_TRUE(playerProperty(QStringLiteral("CanPlay")).toBool());
    player(QStringLiteral("Play"));
    EXPECT_EQ(status(), QStringLiteral("Playing"));
}

TEST_F(MprisTest, VolumeFollowsThePanelAndSetsIt)
{
    EXPECT_EQ(playerProperty(QStringLiteral("Volume")).toDouble(), 1.0);
    // What is written ends as a whole percentage from 0 to 100: 0.333 becomes 33 and reads back as
    // 0.33, -0.5 becomes 0 and 1.7 becomes 100.
    const struct
    {
        double written;
        int percent;
    } writes[] = {{0.25, 25}, {0.333, 33}, {-0.5, 0}, {1.7, 100}, {0.8, 80}};
    for (const auto &w : writes) {
        SCOPED_TRACE(w.written);
        rig.fake.reset();
        const QDBusMessage reply =
            call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                 {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(w.written))});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(rig.state().volume, w.percent);
        // Comparing the whole list also proves that one write causes one call and no other.
        EXPECT_EQ(rig.fake.calls(),
                  QStringList{QStringLiteral("SetOutputVolume(%1)").arg(w.percent)});
        EXPECT_DOUBLE_EQ(playerProperty(QStringLiteral("Volume")).toDouble(), w.percent / 100.0);
    }
    // The slider's own change is announced.
    rig.controller->setVolume(60);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The writes above may have left notices too, so the newest one counts. The emptiness test
        // comes first because last() needs an entry. Exact comparison works, as 60 / 100.0 is the
        // same double as 0.6.
        return !recorder.changes.isEmpty() &&
               recorder.changes.last().value(QStringLiteral("Volume")).toDouble() == 0.6;
    }));
}

TEST_F(MprisTest, OpenUriAddsAFileToThePlayListAndPlaysIt)
{
    rig.playList("A");
    const QString song = rig.file(QStringLiteral("opened"));
    player(QStringLiteral("OpenUri"), {QUrl::fromLocalFile(song).toString()});
    ASSERT_EQ(rig.lists.playList().count(), 2);
    // The new song goes in at the top, above "A".
    EXPECT_EQ(rig.lists.playList().at(0).fileName, song);
    EXPECT_EQ(rig.currentName(), QStringLiteral("opened"));
    EXPECT_EQ(status(), QStringLiteral("Playing"));

    // Only local regular files; AddSel guards the play list.
    player(QStringLiteral("OpenUri"), {QStringLiteral("https://example.org/x.mp3")});
    // This path exists and is local, but it is a directory. Like the web address before it, it
    // gets a normal reply and adds nothing.
    player(QStringLiteral("OpenUri"), {QUrl::fromLocalFile(rig.dir.path()).toString()});
    EXPECT_EQ(rig.lists.playList().count(), 2);
    rig.protection.setActive(true);
    rig.protection.setProtected(Protection::Action::AddSel, true);
    const QDBusMessage refused =
        call(kPlayer, QStringLiteral("OpenUri"), {QUrl::fromLocalFile(song).toString()});
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QLatin1String(MprisService::NotAllowedError));
    EXPECT_EQ(rig.lists.playList().count(), 2);
    EXPECT_EQ(rig.prompts.count(), 0);
}

// The desktop file's actions (the launcher's menu) reach the running player over the bus.
TEST_F(MprisTest, TheDesktopFilesActionsReachThePlayer)
{
    QFile desktop(QStringLiteral(DESKTOP_FILE));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    // Command by section header, brackets included, in the form that run() looks up. Exec lines of
    // the main section are kept under their own header and so do not mix with the actions.
    QMap<QString, QString> exec;
    QString section;
    for (const QByteArray &raw : desktop.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            section = line;
        else if (line.startsWith(QLatin1String("Exec=")))
            exec[section] = line.mid(5);
    }
    rig.playList("AB");
    rig.select(0);
    const auto run = [&](const QString &action) {
        const QString command = exec.value(QStringLiteral("[Desktop Action %1]").arg(action));
        // A fatal failure leaves only this lambda, not the test; the checks after each run() still
        // follow.
        ASSERT_FALSE(command.isEmpty()) << action.toStdString();
        QStringList args = QProcess::splitCommand(command);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the command at the private bus, so it cannot reach a player in the user's own
        // session.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        p.setProcessEnvironment(env);
        // start takes the list by reference, so the program name is already gone from it when the
        // arguments are read, whichever argument is evaluated first.
        p.start(args.takeFirst(), args);
        ASSERT_TRUE(p.waitForStarted());
        // The service answers from this thread's events while the command runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    run(QStringLiteral("PlayPause"));
    // The command may end without waiting for the player's answer, so its exit does not prove that
    // the call has been handled yet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.currentName() == QLatin1String("A"); }));
    run(QStringLiteral("Next"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.currentName() == QLatin1String("B"); }));
    run(QStringLiteral("PlayPause"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == QLatin1String("Paused"); }));
}

#include "MprisTest.moc"
