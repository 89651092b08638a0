// SPDX-License-Identifier: MIT
// The frame-by-frame rule for check states: leading edge at once, every held state shown.
#include "winsys/check_frames.h"

#include <algorithm>

namespace winsys {

CheckFrames::Box& CheckFrames::boxOf(WindowHandle control) {
    const auto it = std::find_if(m_boxes.begin(), m_boxes.end(),
                                 [control](const Box& box) { return box.control == control; });
    if (it != m_boxes.end()) return *it;
    return m_boxes.emplace_back(Box{control, std::nullopt, 0, std::nullopt});
}

bool CheckFrames::changed(WindowHandle control, int check) {
    Box& box = boxOf(control);
    box.current = check;
    if (!box.next && box.shown != check) box.next = check;
    const bool startFrame = !m_open;
    m_open = true;
    return startFrame;
}

bool CheckFrames::frame(const Show& show) {
    bool showed = false;
    for (Box& box : m_boxes) {
        if (!box.next) continue;
        box.shown = box.next;
        show(box.control, *box.shown);
        showed = true;
        // A state left since: the current one follows in the next frame.
        box.next = box.current != *box.shown ? std::optional<int>{box.current} : std::nullopt;
    }
    m_open = showed;
    return showed;
}

void CheckFrames::forget(WindowHandle control) {
    std::erase_if(m_boxes, [control](const Box& box) { return box.control == control; });
}

}  // namespace winsys
