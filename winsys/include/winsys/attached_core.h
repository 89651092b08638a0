// SPDX-License-Identifier: MIT
// The core that a presenter feeds, as the presenter's parts (widgets, filters, input) reach it.
#pragma once

#include "winsys/window_system.h"

namespace winsys {

// Input reaches the core only through here; `system` is null while no core is attached, and the
// presenter then reports nothing. One object, shared by reference, so that attaching a core (or
// detaching it) reaches every part at once.
struct AttachedCore {
    WindowSystem* system = nullptr;
};

}  // namespace winsys
