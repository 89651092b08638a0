// SPDX-License-Identifier: MIT
// A menu of the window system, such as a window's system menu.
#pragma once

#include <cstdint>
#include <string_view>

#include "winsys/types.h"

namespace framework {

class Menu {
  public:
    Menu() = default;
    explicit Menu(winsys::MenuHandle handle) : m_handle(handle) {}

    winsys::MenuHandle handle() const { return m_handle; }
    // MF_SEPARATOR (id and text ignored) or MF_STRING with a command id and its text.
    bool appendMenu(std::uint32_t flags, std::uint32_t id = 0, std::string_view text = {});

  private:
    winsys::MenuHandle m_handle = 0;
};

}  // namespace framework
