// Coalescing of check-state changes into one update a frame.
#include "check_throttle.h"

namespace winsys::qt {

CheckThrottle::CheckThrottle(Apply apply) : m_apply(std::move(apply)) {
    m_frame.setSingleShot(true);
    m_frame.setInterval(kFrame);
    QObject::connect(&m_frame, &QTimer::timeout, [this] { flush(); });
}

void CheckThrottle::schedule(WindowHandle control, int check) {
    m_pending[control] = check;
    // The frame starts with the first change, so no change waits longer than one frame.
    if (!m_frame.isActive()) m_frame.start();
}

void CheckThrottle::forget(WindowHandle control) { m_pending.erase(control); }

void CheckThrottle::flush() {
    m_frame.stop();
    std::unordered_map<WindowHandle, int> due;
    due.swap(m_pending);
    for (const auto& [control, check] : due) m_apply(control, check);
}

}  // namespace winsys::qt
