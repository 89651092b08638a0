// SPDX-License-Identifier: MIT
// Fuzz target: an icon group directory.
#include <cstdint>
#include <span>

#include "refusal_check.h"
#include "resources/icon_group.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto entries =
        fuzz::decodedOrRefused("icon group", size, resources::decodeIconGroup(bytes));
    if (!entries) return 0;
    constexpr std::size_t kHeader = 6, kEntry = 14;
    if (kHeader + kEntry * entries->size() > size) {
        fuzz::finding("more entries than the directory has room for");
    }
    for (const resources::IconGroupEntry& entry : *entries) {
        if (entry.width < 1 || entry.width > 256 || entry.height < 1 || entry.height > 256) {
            fuzz::finding("an entry of " + std::to_string(entry.width) + "x" +
                          std::to_string(entry.height) + " pixels");
        }
    }
    return 0;
}
