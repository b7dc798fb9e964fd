/*
 * Reads and changes the skip-taskbar state of an X11 window through Qt's own XCB connection.
 * setSkipped() looks up the atoms, asks whether the window is mapped, and then either edits the
 * state property itself or sends the window manager a request. isSkipped() reads the same property
 * back. On other platforms there is no connection, and both return false.
 */
#include "ui/TaskbarEntry.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// XCB allocates replies with malloc(), so they must be released with free(), not delete.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct StateAtoms
{
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
};

// Atoms never change on a connection: asked for once, both requests in one round trip.
StateAtoms stateAtoms(xcb_connection_t *c)
{
    static xcb_connection_t *askedOn = nullptr;
    static StateAtoms atoms;
    // An atom that came back as none does not count as known, so a failed lookup is tried again on
    // the next call.
    if (askedOn == c && atoms.netWmState != XCB_ATOM_NONE && atoms.skipTaskbar != XCB_ATOM_NONE)
        return atoms;
    const auto request = [c](const char *name) {
        return xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    };
    const auto answer = [c](xcb_intern_atom_cookie_t cookie) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const auto state = request("_NET_WM_STATE");
    const auto skip = request("_NET_WM_STATE_SKIP_TASKBAR");
    // Both requests are already sent when the first answer is awaited; calling
    // answer(request(...)) twice would cost two round trips.
    atoms = {answer(state), answer(skip)};
    askedOn = c;
    return atoms;
}

std::vector<xcb_atom_t> states(xcb_connection_t *c, xcb_window_t window, xcb_atom_t netWmState)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr));
    // A window without the property answers with type none and format 0, which counts as an empty
    // list.
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return {};
    const auto *first = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 12 bytes make 3 atoms.
    return {first, first + xcb_get_property_value_length(reply.get()) / 4};
}

} // namespace

bool TaskbarEntry::setSkipped(QWidget *window, bool skip)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return false;
    // winId() creates the native window if the widget has none yet, so there is an id to ask
    // about.
    const auto id = xcb_window_t(window->winId());
    const auto [netWmState, skipTaskbar] = stateAtoms(c);
    if (netWmState == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return false;

    // Both questions go out before either answer is awaited.
    const auto attributesAsked = xcb_get_window_attributes(c, id);
    const auto geometryAsked = xcb_get_geometry(c, id);
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesAsked, nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryAsked, nullptr));
    if (!attributes || !geometry)
        return false;

    if (attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
        // Not mapped yet: the window manager reads the property when the window is mapped.
        std::vector<xcb_atom_t> now = states(c, id, netWmState);
        // Removed first in either case, so asking twice leaves one entry. The window's other
        // states are kept, since the whole list is written back.
        std::erase(now, skipTaskbar);
        if (skip)
            now.push_back(skipTaskbar);
        if (now.empty())
            xcb_delete_property(c, id, netWmState);
        else
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                                uint32_t(now.size()), now.data());
    } else {
        // Mapped: the window manager owns the property, so ask it.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = netWmState;
        event.data.data32[0] = skip ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
        event.data.data32[1] = skipTaskbar;
        event.data.data32[2] = 0;
        event.data.data32[3] = 1; // from a normal application
        // Sent to the root window with the substructure masks because that is where the window
        // manager listens; the window itself is only named inside the event.
        xcb_send_event(c, 0, geometry->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }
    // XCB buffers requests, so without the flush this one could wait until something else is sent.
    xcb_flush(c);
    // True means the request went out, not that the window manager has followed it.
    return true;
}

bool TaskbarEntry::isSkipped(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return false;
    const auto [netWmState, skipTaskbar] = stateAtoms(c);
    const std::vector<xcb_atom_t> now = states(c, xcb_window_t(window->winId()), netWmState);
    // For a mapped window the window manager updates the property in its own time, so right after
    // setSkipped() this may still give the old state.
    return std::find(now.begin(), now.end(), skipTaskbar) != now.end();
}
