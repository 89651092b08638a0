// SPDX-License-Identifier: MIT
// The Qt widgets that mirror the core's windows and controls: made, changed and destroyed as the
// core's are, found by the core's handles.
#pragma once

#include <QWidget>
#include <unordered_map>

#include "dialog_widget.h"
#include "frame_timer.h"
#include "winsys/attached_core.h"
#include "winsys/presenter.h"
#include "winsys/window.h"

namespace winsys::qt {

// A top-level window is a DialogWidget; its controls are Qt's push buttons, our CheckBoxWidget
// and labels, children of its client area at the core's rectangles. Every change applies at once
// but a check state, which goes to the frame timer and reaches the check box in a frame.
class WindowMirror {
  public:
    WindowMirror(AttachedCore& core, FrameTimer& frames) : m_core(core), m_frames(frames) {}
    ~WindowMirror() { destroyAll(); }
    WindowMirror(const WindowMirror&) = delete;
    WindowMirror& operator=(const WindowMirror&) = delete;

    QWidget* find(WindowHandle handle) const;
    DialogWidget* topLevel(WindowHandle handle) const {
        return dynamic_cast<DialogWidget*>(find(handle));
    }
    // The top-level window whose native window has the id `nativeId`, 0 for none of ours.
    WindowHandle topLevelShownAs(WId nativeId) const;

    void created(const Window& window);
    void changed(const Window& window, Change change);
    void destroyed(const Window& window);
    // Every widget goes, as when the core goes away.
    void destroyAll();

    // A frame's state for a check box.
    void showCheck(WindowHandle control, int check);

  private:
    AttachedCore& m_core;
    FrameTimer& m_frames;
    std::unordered_map<WindowHandle, QWidget*> m_widgets;  // top-levels own their controls
};

}  // namespace winsys::qt
