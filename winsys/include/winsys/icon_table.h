// SPDX-License-Identifier: MIT
// The icons the core holds: each a set of images behind a handle, one icon a resource.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "winsys/types.h"
#include "winsys/window.h"

namespace winsys {

class IconTable {
  public:
    IconHandle create(std::vector<IconBitmap> images);
    // Null for an icon that does not exist.
    const std::vector<IconBitmap>* images(IconHandle icon) const;
    // The one icon of a resource, made by `load` the first time it is asked for. A load that
    // gives no image makes no icon (0), and the next request tries again.
    IconHandle shared(std::uint32_t resourceId,
                      const std::function<std::vector<IconBitmap>()>& load);

  private:
    std::unordered_map<IconHandle, std::vector<IconBitmap>> m_icons;
    std::unordered_map<std::uint32_t, IconHandle> m_byResource;
    IconHandle m_nextHandle = 1;
};

}  // namespace winsys
