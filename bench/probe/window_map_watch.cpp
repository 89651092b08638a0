// SPDX-License-Identifier: MIT
// The X side of the start-up figure: MapNotify events on the root window, matched by process.
#include "window_map_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace bench {
namespace {

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb hands out replies, errors and events as malloc'd memory that the caller frees. A null
// pointer is fine, as the deleter is then not called.
template <class Reply>
ReplyPtr<Reply> own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

}  // namespace

WindowMapWatch::WindowMapWatch() {
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection) != 0) {
        // xcb_connect returns an object even when it fails, and that object has to be released as
        // well.
        xcb_disconnect(m_connection);
        const char* display = std::getenv("DISPLAY");
        throw std::runtime_error(std::string("cannot connect to the X display ") +
                                 (display != nullptr ? display : "(DISPLAY is not set)"));
    }
    // The measured program must not inherit the connection.
    fcntl(xcb_get_file_descriptor(m_connection), F_SETFD, FD_CLOEXEC);

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps to the screen that the display name selects, since a server may have several roots.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    // Without a window manager, top-level windows are the root's children: their maps arrive as
    // the root's substructure events.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked request waits for the server's answer and gives null on success. Once the
    // constructor returns the selection is in force, so the map of a program started afterwards is
    // not missed.
    const auto selected =
        own(xcb_request_check(m_connection, xcb_change_window_attributes_checked(
                                                m_connection, root, XCB_CW_EVENT_MASK, &mask)));
    if (selected) throw std::runtime_error("cannot watch the root window for maps");

    static constexpr char kPidAtom[] = "_NET_WM_PID";
    // The 0 asks for the atom to be created if no client has used the name yet. The length leaves
    // out the terminating zero.
    const auto atom = own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, sizeof kPidAtom - 1, kPidAtom), nullptr));
    if (!atom) throw std::runtime_error("cannot intern _NET_WM_PID");
    m_pidAtom = atom->atom;
}

WindowMapWatch::~WindowMapWatch() { xcb_disconnect(m_connection); }

// Asks the server for one 32-bit item of the window's _NET_WM_PID. A window already destroyed
// gives no reply and one without the property gives format 0; both count as not belonging. The
// program has to set the property before it maps the window, as it is read just once, at the map.
bool WindowMapWatch::belongsTo(std::uint32_t window, pid_t pid) {
    const auto reply = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) {
        return false;
    }
    std::uint32_t owner = 0;
    std::memcpy(&owner, xcb_get_property_value(reply.get()), sizeof owner);
    return owner == static_cast<std::uint32_t>(pid);
}

// Alternates between draining xcb's queue and sleeping in poll until the window is mapped, the
// process ends or the deadline passes. `mappedAt` and m_mappedWindow are set only for Mapped.
WindowMapWatch::Outcome WindowMapWatch::waitForMap(pid_t pid, int pidFd, Clock::time_point deadline,
                                                   Clock::time_point& mappedAt) {
    for (;;) {
        // Replies read meanwhile can leave events queued inside xcb: drain them before polling.
        while (const auto event = own(xcb_poll_for_event(m_connection))) {
            // The top bit marks events sent by another client, so it is masked off before the type
            // is compared.
            if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
            // Taken before belongsTo, whose round trip to the server would otherwise be added to
            // the time.
            const Clock::time_point seen = Clock::now();
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            // Windows with override_redirect, such as menus and tooltips, are not taken for the
            // program's main window.
            if (map->override_redirect == 0 && belongsTo(map->window, pid)) {
                mappedAt = seen;
                m_mappedWindow = map->window;
                return Outcome::Mapped;
            }
        }
        // xcb_poll_for_event returns null for a broken connection just as for an empty queue, so
        // the two are told apart here.
        if (xcb_connection_has_error(m_connection) != 0) {
            throw std::runtime_error("the connection to the X server broke");
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Outcome::TimedOut;
        pollfd watched[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0},
                             {pidFd, POLLIN, 0}};
        // The cast above cut off the fraction, so 5.7 ms left became 5; the added one makes the
        // poll wait 6 ms rather than wake before the deadline.
        const int ready = poll(watched, 2, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
        // A pidfd becomes readable when its process ends. If the connection has data too, the loop
        // goes round first, so a map sent just before the exit can still be reported.
        if (ready > 0 && (watched[1].revents & POLLIN) != 0 && (watched[0].revents & POLLIN) == 0) {
            return Outcome::ProcessEnded;
        }
    }
}

}  // namespace bench
