// SPDX-License-Identifier: MIT
// When a presenter makes the frames of check-state changes: one timing over PulseStretcher (which
// holds the rule of what each frame shows) for every presenter.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "winsys/pulse_stretcher.h"
#include "winsys/types.h"

namespace winsys {

// Every presenter paces its check-state frames with this one object, so that they all keep the
// same rule (PulseStretcher) at the same times. The presenter wakes up by nextFrame() at the latest
// and calls runDue() when it is awake; the pacer decides whether a frame is due and makes it.
// - A change after a quiet spell makes a frame due at once: the presenter makes it at the end of
//   its current pass, so that the changes of one pass share it.
// - A frame that showed something makes the next one due PulseStretcher::kFrame after it was made
//   (not after it was due: a late frame does not bring the next one closer).
// - A frame that showed nothing ends the period: nothing is due until the next change.
// What the frames show is the native controls' state, and so the screen's: the native check box
// is set in the frame, and whatever reads it (assistive technology over AT-SPI, another process
// with BM_GETCHECK) reads the paced state, a pulse shorter than a frame stretched to one frame.
// The core's own state (WindowSystem::find(control)->check, BM_GETCHECK sent to the core) is exact
// on every tick. tests/qt/tst_qt_focus_and_access.cpp and tests/windows/win32_presenter_test.cpp
// read a box from outside and show both.
class FramePacer {
  public:
    using Nanoseconds = std::chrono::nanoseconds;
    using Clock = std::function<Nanoseconds()>;

    // `now`: the presenter's clock (Presenter::now()); `show` sets a native control's state.
    FramePacer(Clock now, PulseStretcher::Show show);

    // The check state the core now holds for a control.
    void changed(WindowHandle control, int check);
    // When the next frame is due, on the clock; none while no period is open.
    std::optional<Nanoseconds> nextFrame() const { return m_next; }
    // Makes the frame if it is due now; returns whether it made one (an empty frame counts).
    bool runDue();
    // The control is gone, or its handle starts afresh.
    void forget(WindowHandle control) { m_stretcher.forget(control); }

  private:
    Clock m_now;
    PulseStretcher::Show m_show;
    PulseStretcher m_stretcher;
    std::optional<Nanoseconds> m_next;
};

}  // namespace winsys
