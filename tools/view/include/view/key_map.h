// SPDX-License-Identifier: MIT
// The keys of the terminal (as curses reports them) and what each does.
#pragma once

#include <optional>

#include "view/viewer.h"

namespace view {

// Nothing for a key that does nothing.
std::optional<Action> actionForKey(int key);

}  // namespace view
