// Runs on a real X server with a window manager (xvfb-run, with-window-manager): the
// skip-taskbar request exists only there.
#include "FormRig.h"

#include "ui/TaskbarEntry.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Owns the tray selection of screen 0, as a tray host does, for as long as it lives.
class FakeTrayHost
{
public:
    FakeTrayHost()
    {
        m_c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char *name = "_NET_SYSTEM_TRAY_S0";
        auto *reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        m_selection = reply->atom;
        std::free(reply);
        xcb_set_selection_owner(m_c, m_window, m_selection, XCB_CURRENT_TIME);
        xcb_flush(m_c);
    }
    ~FakeTrayHost()
    {
        xcb_destroy_window(m_c, m_window);
        xcb_flush(m_c);
    }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_window;
    xcb_atom_t m_selection;
};

// Minimizes the window the way a user does, through the window manager (as its minimize button
// or a taskbar would): the window learns it is minimized once the window manager has done it.
void iconifyThroughWindowManager(QWidget *window)
{
    xcb_connection_t *c =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const char *name = "WM_CHANGE_STATE";
    auto *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = reply->atom;
    event.data.data32[0] = 3; // IconicState
    std::free(reply);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

using TrayStateX11Test = FormRig;

TEST_F(TrayStateX11Test, TrayStateHasNoTaskbarEntryAndMinimizeHidesTheWindow)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    auto host = std::make_unique<FakeTrayHost>();
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    write(programDir() + "VPlinq.ini", "[Main]\r\nstate=2\r\n");
    auto form = makeForm();
    // The window manager settles the property in its own time on a busy machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return TaskbarEntry::isSkipped(form.get()); }));

    iconifyThroughWindowManager(form.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
    // Hidden: the window manager has withdrawn it and forgotten its state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !TaskbarEntry::isSkipped(form.get()); }));
    // Shown again (as the tray icon does): the request is made again before the window maps.
    form->showNormal();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return TaskbarEntry::isSkipped(form.get()); }));
}

// Hidden in the tray with no tray any more, the window would be out of reach: it comes back.
TEST_F(TrayStateX11Test, WhenTheTrayHostGoesTheWindowHiddenInItComesBack)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    auto host = std::make_unique<FakeTrayHost>();
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    write(programDir() + "VPlinq.ini", "[Main]\r\nstate=2\r\n");
    auto form = makeForm();
    iconifyThroughWindowManager(form.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
    host.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isVisible() && !form->isMinimized(); }));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // With a taskbar entry of its own again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !TaskbarEntry::isSkipped(form.get()); }));
}

TEST_F(TrayStateX11Test, WhenTheTrayHostGoesMinimizeIsNormal)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    auto host = std::make_unique<FakeTrayHost>();
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    write(programDir() + "VPlinq.ini", "[Main]\r\nstate=2\r\n");
    auto form = makeForm();
    host.reset(); // the tray host goes away while the program runs
    ASSERT_TRUE(QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }));
    iconifyThroughWindowManager(form.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMinimized(); }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    // The window manager gives the minimized window its taskbar entry back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !TaskbarEntry::isSkipped(form.get()); }));
}

} // namespace
