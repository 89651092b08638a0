// Check-state changes, gathered and shown at most once a frame.
#pragma once

#include <QTimer>
#include <chrono>
#include <functional>
#include <unordered_map>

#include "winsys/types.h"

namespace winsys::qt {

// A box may be set 500 times a second; the screen shows only a frame's worth of that, so each
// box's latest state is applied once when the frame's timer runs out.
class CheckThrottle {
  public:
    using Apply = std::function<void(WindowHandle control, int check)>;
    static constexpr std::chrono::milliseconds kFrame{16};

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
