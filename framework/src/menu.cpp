// SPDX-License-Identifier: MIT
// Appending items to a window-system menu.
#include "framework/menu.h"

#include <string>

#include "winsys/window_system.h"

namespace framework {

bool Menu::appendMenu(std::uint32_t flags, std::uint32_t id, std::string_view text) {
    return winsys::WindowSystem::current().appendMenu(m_handle, flags, id, std::string(text));
}

}  // namespace framework
