// SPDX-License-Identifier: MIT
// The pulse-stretching rule for check states: which state each frame of a presenter shows when a
// box changes faster than frames.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "winsys/types.h"

namespace winsys {

// A box may change 500 times a second; each painted frame costs far more than a tick, so a
// presenter paints at most one frame a period. The rule, for every presenter:
// - Leading edge: a change after a quiet period is shown in a frame made at once.
// - Later changes wait for the period's next frame, about 30 a second.
// - Nothing held is lost: a state a box took and left between two frames is shown for one
//   frame, then the box's current state, in that order, as a logic probe's pulse stretcher
//   does. A box that keeps changing so alternates from frame to frame.
// The core's own state stays exact on every tick. What is coalesced is the native control's state
// as a whole, not only its pixels: a presenter sets its native check box in the frame, so what
// is read off that box from outside (its checked state over AT-SPI, BM_GETCHECK from another
// process) is the screen's, a pulse shorter than a frame reported for one frame. FramePacer
// (frame_pacer.h) makes the frames at their times for every presenter.
class PulseStretcher {
  public:
    static constexpr std::chrono::milliseconds kFrame{33};
    using Show = std::function<void(WindowHandle control, int check)>;

    // The check state the core now holds for a control. True when no period is open: the
    // presenter makes a frame as soon as it can (after the changes of this same pass), and the
    // period's next one kFrame after that.
    bool changed(WindowHandle control, int check);

    // Makes the frame that is due: `show` gets each control whose shown state changes. A frame
    // that showed something keeps the period open for one more; an empty one closes it. Returns
    // whether it showed anything.
    bool frame(const Show& show);

    void forget(WindowHandle control);
    bool periodOpen() const { return m_periodOpen; }

  private:
    struct Box {
        WindowHandle control = 0;
        std::optional<int> shown;  // nothing: not yet shown by this rule
        int current = 0;
        std::optional<int> toShow;  // what the next frame shows; nothing: no change to show
    };
    Box& boxOf(WindowHandle control);

    std::vector<Box> m_boxes;  // a dialog's few boxes: a search is cheaper than a hash
    bool m_periodOpen = false;
};

}  // namespace winsys
