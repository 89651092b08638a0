// SPDX-License-Identifier: MIT
// Check-state operations of the button wrapper.
#include "framework/button.h"

#include "winsys/window_system.h"

namespace framework {

void Button::setCheck(int state) {
    winsys::WindowSystem::current().send(handle(), winsys::BM_SETCHECK, static_cast<WParam>(state));
}

int Button::getCheck() const {
    return static_cast<int>(winsys::WindowSystem::current().send(handle(), winsys::BM_GETCHECK));
}

}  // namespace framework
