// SPDX-License-Identifier: MIT
// Frames of check-state changes on a single-shot timer.
#include "check_throttle.h"

namespace winsys::qt {

CheckThrottle::CheckThrottle(Apply apply) : m_apply(std::move(apply)) {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { frame(); });
}

void CheckThrottle::schedule(WindowHandle control, int check) {
    if (m_frames.changed(control, check)) m_timer.start(0);
}

void CheckThrottle::frame() {
    if (m_frames.frame(m_apply)) m_timer.start(CheckFrames::kFrame);
}

}  // namespace winsys::qt
