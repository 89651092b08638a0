// SPDX-License-Identifier: MIT
// The times of the check-state frames: at once after a quiet spell, then one a frame.
#include "winsys/frame_pacer.h"

#include <utility>

namespace winsys {

FramePacer::FramePacer(Clock now, CheckFrames::Show show)
    : m_now(std::move(now)), m_show(std::move(show)) {}

void FramePacer::changed(WindowHandle control, int check) {
    if (m_frames.changed(control, check)) m_next = m_now();
}

bool FramePacer::runDue() {
    if (!m_next || m_now() < *m_next) return false;
    m_next.reset();
    if (m_frames.frame(m_show)) m_next = m_now() + CheckFrames::kFrame;
    return true;
}

}  // namespace winsys
