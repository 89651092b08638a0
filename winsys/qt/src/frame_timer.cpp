// SPDX-License-Identifier: MIT
// The frame pacer's wake-ups on a single-shot Qt timer.
#include "frame_timer.h"

#include <algorithm>
#include <chrono>

namespace winsys::qt {

FrameTimer::FrameTimer(FramePacer::Clock now, PulseStretcher::Show show)
    : m_now(now), m_pacer(std::move(now), std::move(show)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { frame(); });
}

void FrameTimer::changed(WindowHandle control, int check) {
    const bool idle = !m_pacer.nextFrame();
    m_pacer.changed(control, check);
    // Inside a period the timer is set for the period's next frame already.
    if (idle) arm();
}

void FrameTimer::frame() {
    m_pacer.runDue();
    arm();
}

void FrameTimer::arm() {
    using namespace std::chrono;
    const std::optional<FramePacer::Nanoseconds> next = m_pacer.nextFrame();
    if (!next) return;
    // Rounded up: a timer that fired a fraction early would find no frame due and start again.
    const auto wait = ceil<milliseconds>(std::max(*next - m_now(), nanoseconds(0)));
    m_timer.start(wait);
}

}  // namespace winsys::qt
