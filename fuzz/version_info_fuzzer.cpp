// SPDX-License-Identifier: MIT
// Fuzz target: a version block.
#include <cstdint>
#include <span>

#include "refusal_check.h"
#include "resources/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto info =
        fuzz::decodedOrRefused("version block", size, resources::decodeVersionInfo(bytes));
    if (!info) return 0;
    // Every translation is four bytes of the block.
    if (info->translations.size() * 4 > size) fuzz::finding("more translations than bytes");
    std::size_t strings = 0;
    for (const resources::VersionStringTable& table : info->stringTables) {
        strings += table.strings.size();
    }
    // Every string is a block of at least its 6-byte header.
    if (strings * 6 > size) fuzz::finding("more version strings than bytes");
    return 0;
}
