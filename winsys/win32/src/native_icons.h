// SPDX-License-Identifier: MIT
// Native icons (HICON) made from the core's ARGB images, one per icon and size.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "winsys/types.h"
#include "winsys/window.h"

struct HICON__;

namespace winsys::win32 {

class NativeIcons {
  public:
    NativeIcons() = default;
    ~NativeIcons();
    NativeIcons(const NativeIcons&) = delete;
    NativeIcons& operator=(const NativeIcons&) = delete;

    // The icon for `images` at `size` pixels: the image of that size, else the largest, scaled;
    // null when there is no usable image. Made once; owned here.
    HICON__* get(IconHandle icon, const std::vector<IconBitmap>& images, int size);
    void clear();

  private:
    std::map<std::pair<IconHandle, int>, HICON__*> m_icons;
};

}  // namespace winsys::win32
