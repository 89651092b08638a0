// SPDX-License-Identifier: MIT
// A paint context for the scope of a paint handler: begins painting, and ends it when it goes.
#pragma once

#include "framework/window.h"

namespace framework {

class PaintContext {
  public:
    explicit PaintContext(Window& window);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    DeviceHandle handle() const { return m_device; }
    bool drawIcon(int x, int y, IconHandle icon);

  private:
    Window& m_window;
    DeviceHandle m_device;
};

}  // namespace framework
