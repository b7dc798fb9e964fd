// Runs on a real X server (xvfb-run): the title a window manager shows is the window's name
// property there, which Qt forms from the window title and the application's names.
#include "ScriptedPrompts.h"

#include "base/AppTitle.h"
#include "ui/ApplicationIdentity.h"
#include "ui/SelGroupForm.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The window's _NET_WM_NAME, as window managers read it.
QString shownTitle(QWidget &window)
{
    xcb_connection_t *c =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    auto *reply = xcb_get_property_reply(c,
                                         xcb_get_property(c, 0, xcb_window_t(window.winId()),
                                                          atom(c, "_NET_WM_NAME"),
                                                          atom(c, "UTF8_STRING"), 0, 1024),
                                         nullptr);
    QString title;
    if (reply) {
        title = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
        std::free(reply);
    }
    return title;
}

TEST(WindowTitleX11Test, EveryWindowShowsItsOwnCaptionAlone)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ApplicationIdentity::apply(); // as the program names itself
    ScriptedPrompts prompts;
    TSelGroupForm group(prompts);
    QMessageBox confirm(QMessageBox::Question, QStringLiteral("Confirm"),
                        QStringLiteral("Add all?"));
    QWidget idle;
    idle.setWindowTitle(appTitle());
    QWidget playing;
    playing.setWindowTitle(QStringLiteral("Song \u2014 ") + appTitle());
    const std::pair<QWidget *, QString> windows[] = {
        {&group, QStringLiteral("Select group")},
        {&confirm, QStringLiteral("Confirm")},
        // The main window keeps naming the program, once.
        {&idle, QStringLiteral("Vorlix-Plinq")},
        {&playing, QStringLiteral("Song \u2014 Vorlix-Plinq")},
    };
    for (const auto &[window, title] : windows) {
        SCOPED_TRACE(title.toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(shownTitle(*window).toStdString(), title.toStdString());
        window->hide();
    }
}

} // namespace
