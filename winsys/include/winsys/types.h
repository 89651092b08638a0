// SPDX-License-Identifier: MIT
// Handles, parameter types and geometry shared by the window system and its clients.
#pragma once

#include <cstdint>

namespace winsys {

using WindowHandle = std::uint32_t;  // 0 is "no window"
using MenuHandle = std::uint32_t;    // 0 is "no menu"
using IconHandle = std::uint32_t;    // 0 is "no icon"
using DeviceHandle = std::uint32_t;  // 0 is "no device context"
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

constexpr WParam makeWParam(std::uint16_t low, std::uint16_t high) {
    return WParam{low} | (WParam{high} << 16);
}
constexpr std::uint16_t lowWord(WParam value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t highWord(WParam value) {
    return static_cast<std::uint16_t>((value >> 16) & 0xFFFF);
}

// Something that handles the messages of one window.
class WindowProcedure {
  public:
    virtual LResult windowProc(WindowHandle window, std::uint32_t message, WParam wParam,
                               LParam lParam) = 0;

  protected:
    ~WindowProcedure() = default;
};

}  // namespace winsys
