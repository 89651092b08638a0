// SPDX-License-Identifier: MIT
// The core that the Qt presenter feeds, as its widgets and event filters reach it.
#pragma once

#include "winsys/window_system.h"

namespace winsys::qt {

// Input reaches the core only through here; `system` is null while no core is attached, and the
// widgets then report nothing. One object, shared by reference, so that attaching a core (or
// detaching it) reaches every widget at once.
struct AttachedCore {
    WindowSystem* system = nullptr;
};

}  // namespace winsys::qt
