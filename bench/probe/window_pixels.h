// SPDX-License-Identifier: MIT
// Pictures of a window's pixels as the X server holds them, whole or a small part.
#pragma once

#include <cstdint>

#include "indicator.h"

struct xcb_connection_t;

namespace bench {

class WindowPixels {
  public:
    // Connects to $DISPLAY; throws std::runtime_error when there is no display or no such window.
    explicit WindowPixels(std::uint32_t window);
    ~WindowPixels();
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }

    // One GetImage round trip; throws std::runtime_error when the server refuses it or sends
    // pixels other than 32 bits each.
    Image grab(const Rect& area);
    Image grabAll() { return grab({0, 0, m_width, m_height}); }

  private:
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace bench
