// SPDX-License-Identifier: MIT
// Fuzz target: a string-table block.
#include <cstdint>
#include <span>

#include "refusal_check.h"
#include "resources/string_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto block =
        fuzz::decodedOrRefused("string table block", size, resources::decodeStringBlock(bytes));
    if (!block) return 0;
    // Each string is its length word and its units: together no more than the block.
    std::size_t used = 0;
    for (const std::u16string& text : *block) used += 2 + 2 * text.size();
    if (used > size) fuzz::finding("the strings need more bytes than the block has");
    return 0;
}
