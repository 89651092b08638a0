// SPDX-License-Identifier: MIT
// The check-state frames of the Qt presenter: the core's FramePacer woken by a Qt timer.
#pragma once

#include <QTimer>

#include "winsys/frame_pacer.h"
#include "winsys/types.h"

namespace winsys::qt {

// Holds no rule of its own: the core's FramePacer says when a frame is due, and its
// PulseStretcher what the frame shows. One single-shot timer wakes the event loop then, so frames
// come whichever loop runs (the core's wait, a test's own). A frame due at once is a zero timer:
// it runs after the changes of the current pass, which share it. Whole milliseconds are precise
// enough for frames; the timer is a precise one so that it never fires before the frame is due.
class FrameTimer {
  public:
    FrameTimer(FramePacer::Clock now, PulseStretcher::Show show);

    void changed(WindowHandle control, int check);
    void forget(WindowHandle control) { m_pacer.forget(control); }

  private:
    void frame();
    void arm();

    FramePacer::Clock m_now;
    FramePacer m_pacer;
    QTimer m_timer;
};

}  // namespace winsys::qt
