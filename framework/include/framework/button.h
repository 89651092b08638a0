// SPDX-License-Identifier: MIT
// A button control wrapper; bound to a check box it sets and reads the check state.
#pragma once

#include "framework/window.h"

namespace framework {

class Button : public Window {
  public:
    // 0 cleared, 1 checked.
    void setCheck(int state);
    int getCheck() const;
};

}  // namespace framework
