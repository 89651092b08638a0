// SPDX-License-Identifier: MIT
// The icons' images, and the one icon made for each resource.
#include "winsys/icon_table.h"

namespace winsys {

IconHandle IconTable::create(std::vector<IconBitmap> images) {
    const IconHandle icon = m_nextHandle++;
    m_icons.emplace(icon, std::move(images));
    return icon;
}

// Points at the table's own list, not a copy; null for a handle it does not know.
const std::vector<IconBitmap>* IconTable::images(IconHandle icon) const {
    const auto it = m_icons.find(icon);
    return it == m_icons.end() ? nullptr : &it->second;
}

// Calls `load` only while the resource has no icon yet; later requests get the same handle. An
// empty result gives 0 and is not remembered, so the next request loads again.
IconHandle IconTable::shared(std::uint32_t resourceId,
                             const std::function<std::vector<IconBitmap>()>& load) {
    if (const auto it = m_byResource.find(resourceId); it != m_byResource.end()) return it->second;
    std::vector<IconBitmap> images = load();
    if (images.empty()) return 0;
    const IconHandle icon = create(std::move(images));
    m_byResource.emplace(resourceId, icon);
    return icon;
}

}  // namespace winsys
