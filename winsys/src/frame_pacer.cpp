// SPDX-License-Identifier: MIT
// The times of the check-state frames: at once after a quiet spell, then one a frame.
#include "winsys/frame_pacer.h"

#include <utility>

namespace winsys {

FramePacer::FramePacer(Clock now, PulseStretcher::Show show)
    : m_now(std::move(now)), m_show(std::move(show)) {}

void FramePacer::changed(WindowHandle control, int check) {
    if (m_stretcher.changed(control, check)) m_next = m_now();
}

bool FramePacer::runDue() {
    if (!m_next || m_now() < *m_next) return false;
    m_next.reset();
    if (m_stretcher.frame(m_show)) m_next = m_now() + PulseStretcher::kFrame;
    return true;
}

}  // namespace winsys
