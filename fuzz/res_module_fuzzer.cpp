// SPDX-License-Identifier: MIT
// Fuzz target: the walk of a whole .res file, then every lookup the framework makes in it.
#include <cstdint>
#include <span>

#include "refusal_check.h"
#include "resources/icon.h"
#include "resources/module.h"
#include "resources/string_table.h"

namespace {

using resources::ResourceType;

bool inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto module = fuzz::decodedOrRefused(".res file", size, resources::Module::open(file));
    if (!module) return 0;

    for (const resources::ResourceEntry& entry : module->entries()) {
        if (!inside(entry.data, file)) fuzz::finding("an entry's data lies outside the file");
        if (!entry.type.ordinal || !entry.name.ordinal) continue;
        const auto type = static_cast<ResourceType>(*entry.type.ordinal);
        const std::uint16_t id = *entry.name.ordinal;
        if (!module->find(type, id, entry.language)) fuzz::finding("an entry that find() misses");
        // The loaders decode what they find; a bad resource must be refused, not misread.
        if (type == ResourceType::String && id != 0) {
            for (std::uint16_t i = 0; i < resources::kStringsPerBlock; ++i) {
                const auto stringId = static_cast<std::uint16_t>((id - 1) * 16 + i);
                const auto text = resources::loadString(*module, stringId, entry.language);
                if (!text) {
                    // Every string of the block is refused alike: the first refusal says it.
                    fuzz::checkRefusal(text.failure(), {"string table block"}, size);
                    break;
                }
            }
        } else if (type == ResourceType::GroupIcon) {
            const auto images = resources::loadIconGroup(*module, id, entry.language);
            if (!images) {
                fuzz::checkRefusal(images.failure(), {"icon group", "icon image"}, size);
                continue;
            }
            for (const resources::IconImage& image : *images) (void)resources::toArgb(image);
        }
    }
    return 0;
}
