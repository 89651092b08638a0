// SPDX-License-Identifier: MIT
// Begin and end of painting, and drawing into the paint context.
#include "framework/paint_context.h"

#include "winsys/window_system.h"

namespace framework {

PaintContext::PaintContext(Window& window)
    : m_window(window), m_device(winsys::WindowSystem::current().beginPaint(window.handle())) {}

PaintContext::~PaintContext() {
    if (winsys::WindowSystem* core = winsys::WindowSystem::currentOrNull()) {
        core->endPaint(m_device);
    }
}

bool PaintContext::drawIcon(int x, int y, IconHandle icon) {
    return winsys::WindowSystem::current().drawIcon(m_device, x, y, icon);
}

}  // namespace framework
