/*
 * Checks that mouse and key input waits in the queue while a pump has user input switched off, and
 * that timers still run. Each test shows a real button, queues a click and a key press for it,
 * pumps events, and looks at the counters. Switching input on again and pumping once more must
 * then deliver what was queued, which proves that it was held back and not dropped.
 */
#include "base/EventPump.h"
#include "select/GroupSelectionRun.h"
#include "songs/SongLists.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

// A button that counts the keys and clicks it gets.
class InputCounter : public QPushButton
{
public:
    // The button must be able to take the focus, or the queued key press would not reach it.
    InputCounter() { setFocusPolicy(Qt::StrongFocus); }
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        ++keys;
        QPushButton::keyPressEvent(e);
    }
};

// Input as the window system delivers it: queued, to be taken by the next event processing.
void queueClickAndKey(QWidget &w)
{
    // The native window exists once the widget has been shown, so this function may be called only
    // after Shown is built.
    QWindow *window = w.windowHandle();
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    const QPointF global = w.mapToGlobal(at.toPoint());
    using WSI = QWindowSystemInterface;
    // Asynchronous delivery puts the events in the window system's queue. QTest::mouseClick would
    // deliver them at once and bypass the pump under test.
    WSI::handleMouseEvent<WSI::AsynchronousDelivery>(window, at, global, Qt::LeftButton,
                                                     Qt::LeftButton, QEvent::MouseButtonPress);
    WSI::handleMouseEvent<WSI::AsynchronousDelivery>(window, at, global, Qt::NoButton,
                                                     Qt::LeftButton, QEvent::MouseButtonRelease);
    WSI::handleKeyEvent<WSI::AsynchronousDelivery>(window, QEvent::KeyPress, Qt::Key_A,
                                                   Qt::NoModifier, QStringLiteral("a"));
}

// Waits for exposure so that the button is on screen before a test queues input for it. The lambda
// keeps this, so a Shown must stay where it was built.
struct Shown
{
    Shown()
    {
        button.resize(80, 30);
        button.show();
        button.activateWindow();
        button.setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&button));
        QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
    }
    InputCounter button;
    int clicks = 0;
};

// Tells whether the run pumped at all; without that, zero clicks would prove nothing.
class CountingPump : public QtEventPump
{
public:
    CountingPump() : QtEventPump(0) {}
    void pump() override
    {
        ++calls;
        QtEventPump::pump();
    }
    int calls = 0;
};

TEST(RunInput, APumpWithoutUserInputKeepsItQueuedAndRunsTimers)
{
    Shown s;
    queueClickAndKey(s.button);
    bool timerRan = false;
    // A zero timer fires as soon as events are processed, so it shows that the pump really does
    // so.
    QTimer::singleShot(0, [&] { timerRan = true; });
    QtEventPump pump(0);
    pump.setUserInput(false);
    for (int i = 0; i < 5; ++i)
        pump.flush();
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(s.button.keys, 0);

    // The same events arrive now, without being queued a second time.
    pump.setUserInput(true);
    pump.flush();
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.button.keys, 1);
}

TEST(RunInput, NoInputReachesTheWindowWhileARunLasts)
{
    Shown s;
    SongLists lists;
    // A click on the button would empty the list under the run.
    QObject::connect(&s.button, &QPushButton::clicked, [&] { lists.available().clear(); });
    std::vector<SongListModel::NewEntry> block;
    // Song and file names are built to overlap. Entry 1995 becomes "artist1title1995", which
    // contains "artist1title1" from entry 1, and its "1995mp3" contains "995mp3" from entry 995.
    for (int i = 0; i < 40000; ++i)
        block.push_back({QStringLiteral("Artist %1 - Title %2").arg(i % 997).arg(i),
                         QStringLiteral("/music/%1/%2.mp3").arg(i % 31).arg(i % 5000)});
    lists.available().insert(0, block);

    // Queued before the run starts, so the input is waiting each time the run pumps.
    queueClickAndKey(s.button);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // With interval 0, the timer is due again at each round of event processing.
    timer.start(0);
    CountingPump pump;
    pump.setUserInput(false);
    GroupSelectOptions o;
    o.duplicates = true;
    GroupSelectionRun(lists, nullptr, nullptr, &pump).run(o);
    timer.stop();

    EXPECT_GT(pump.calls, 0);
    EXPECT_GT(ticks, 0) << "timers and painting go on during the run";
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(s.button.keys, 0);
    // The full count shows that the click handler, which clears the list, did not run in between.
    EXPECT_EQ(lists.available().count(), 40000);
    EXPECT_FALSE(lists.selectedAvailableRows().isEmpty());

    pump.setUserInput(true);
    pump.flush();
    EXPECT_EQ(s.clicks, 1) << "the input stayed queued for later";
}

} // namespace
