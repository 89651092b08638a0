// SPDX-License-Identifier: MIT
// Check-state changes shown frame by frame, on the Qt event loop's timer.
#pragma once

#include <QTimer>

#include "winsys/check_frames.h"
#include "winsys/types.h"

namespace winsys::qt {

// Drives the core's frame rule (CheckFrames) with one timer: at once for a leading edge, so the
// frame comes after this pass's changes, then every CheckFrames::kFrame while frames show
// something.
class CheckThrottle {
  public:
    using Apply = CheckFrames::Show;

    explicit CheckThrottle(Apply apply);

    void schedule(WindowHandle control, int check);
    void forget(WindowHandle control) { m_frames.forget(control); }

  private:
    void frame();

    Apply m_apply;
    CheckFrames m_frames;
    QTimer m_timer;
};

}  // namespace winsys::qt
