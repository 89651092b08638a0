// SPDX-License-Identifier: MIT
// Loading of an icon group's images from a module.
#include "resources/icon.h"

#include <string>

namespace resources {

Decoded<std::vector<IconImage>> loadIconGroup(const Module& module, std::uint16_t groupId,
                                              std::uint16_t language) {
    const auto groupData = module.find(ResourceType::GroupIcon, groupId, language);
    if (!groupData) return std::vector<IconImage>();
    QUORIN_TRY_ASSIGN(const std::vector<IconGroupEntry> entries, decodeIconGroup(*groupData));
    const std::string group = "group " + std::to_string(groupId);
    constexpr std::size_t kDirectoryHeader = 6;
    constexpr std::size_t kEntrySize = 14;

    std::vector<IconImage> images;
    std::size_t entryOffset = kDirectoryHeader;
    for (const IconGroupEntry& entry : entries) {
        const auto data = module.find(ResourceType::Icon, entry.iconId, language);
        if (!data) {
            return decodeFailure("icon group", entryOffset,
                                 group + " names icon image " + std::to_string(entry.iconId) +
                                     ", which the module does not hold");
        }
        QUORIN_TRY_ASSIGN(IconImage image, decodeIconImage(*data));
        if (image.width != entry.width || image.height != entry.height ||
            image.bitCount != entry.bitCount || data->size() != entry.bytes) {
            return decodeFailure("icon group", entryOffset,
                                 group + " describes icon image " + std::to_string(entry.iconId) +
                                     " other than it is");
        }
        images.push_back(std::move(image));
        entryOffset += kEntrySize;
    }
    return images;
}

}  // namespace resources
