// Check-state changes, gathered and shown at most once a frame.
#pragma once

#include <QTimer>
#include <chrono>
#include <functional>
#include <unordered_map>

#include "winsys/types.h"

namespace winsys::qt {

// A box may be set 500 times a second; nobody can see more than a few changes of it a second,
// and each repaint costs far more than a tick, so each box's latest state is applied once when
// the frame's timer runs out: about 30 times a second, every other frame of a 60 Hz display.
class CheckThrottle {
  public:
    using Apply = std::function<void(WindowHandle control, int check)>;
    static constexpr std::chrono::milliseconds kFrame{33};

    explicit CheckThrottle(Apply apply);

    void schedule(WindowHandle control, int check);
    void forget(WindowHandle control);
    void flush();

  private:
    Apply m_apply;
    QTimer m_frame;
    std::unordered_map<WindowHandle, int> m_pending;
};

}  // namespace winsys::qt
