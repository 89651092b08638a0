// SPDX-License-Identifier: MIT
// The pulse-stretching rule for check states: leading edge at once, every held state shown.
#include "winsys/pulse_stretcher.h"

#include <algorithm>

namespace winsys {

PulseStretcher::Box& PulseStretcher::boxOf(WindowHandle control) {
    const auto it = std::find_if(m_boxes.begin(), m_boxes.end(),
                                 [control](const Box& box) { return box.control == control; });
    if (it != m_boxes.end()) return *it;
    return m_boxes.emplace_back(Box{control, std::nullopt, 0, std::nullopt});
}

bool PulseStretcher::changed(WindowHandle control, int check) {
    Box& box = boxOf(control);
    box.current = check;
    // The first state since the last frame that differs from the shown one is the one the next
    // frame shows; the changes after it until then only move `current`.
    if (!box.toShow && box.shown != check) box.toShow = check;
    const bool startFrame = !m_periodOpen;
    m_periodOpen = true;
    return startFrame;
}

bool PulseStretcher::frame(const Show& show) {
    bool showed = false;
    for (Box& box : m_boxes) {
        if (!box.toShow) continue;
        box.shown = box.toShow;
        show(box.control, *box.shown);
        showed = true;
        // When the box has already left the state this frame shows, the state it holds now is
        // shown by the next frame: the state it passed through stays on screen for one frame.
        box.toShow = box.current != *box.shown ? std::optional<int>{box.current} : std::nullopt;
    }
    m_periodOpen = showed;
    return showed;
}

void PulseStretcher::forget(WindowHandle control) {
    std::erase_if(m_boxes, [control](const Box& box) { return box.control == control; });
}

}  // namespace winsys
