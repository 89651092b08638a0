// SPDX-License-Identifier: MIT
// The Qt presenter's link to the core it feeds, shared by its widgets and its input filter.
#pragma once

#include "winsys/window_system.h"

namespace winsys::qt {

// Input reaches the core only through this link; it is empty while no core is attached.
struct CoreLink {
    WindowSystem* system = nullptr;
};

}  // namespace winsys::qt
