// SPDX-License-Identifier: MIT
// Opening the X and Wayland displays the way Qt's xcb and wayland plugins do, before Qt does.
#pragma once

#include "display_choice.h"

struct xcb_connection_t;

namespace winsys::qt {

// xcb_connect to DISPLAY (as Qt's xcb plugin reads it) and a connect to the Wayland socket.
// The X connection that opened stays open until this object goes: an X server without other
// clients resets when its last one leaves and refuses connections meanwhile (Xvfb without
// -noreset, as xvfb-run starts it), so it must outlive Qt's own connecting.
class SystemDisplayProbes {
  public:
    SystemDisplayProbes() = default;
    ~SystemDisplayProbes();
    SystemDisplayProbes(const SystemDisplayProbes&) = delete;
    SystemDisplayProbes& operator=(const SystemDisplayProbes&) = delete;

    // Valid while this object lives.
    DisplayProbes probes();

  private:
    bool x11Opens();

    xcb_connection_t* m_x11 = nullptr;
};

}  // namespace winsys::qt
