// SPDX-License-Identifier: MIT
// Reading DestroyNotify out of the X events that Qt receives.
#include "destroyed_window_watch.h"

#include <xcb/xproto.h>
#include <QByteArray>

namespace winsys::qt {

bool DestroyedWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event that a client sent; a destroyed window is the server's word.
    if (event->response_type != XCB_DESTROY_NOTIFY) return false;
    const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(message);
    m_destroyed(destroy->window);
    return false;  // Qt still does its own bookkeeping
}

}  // namespace winsys::qt
