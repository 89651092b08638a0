// SPDX-License-Identifier: MIT
// Lookup of a message through a chain of message maps.
#include "framework/message_map.h"

namespace framework {

const MessageMapEntry* findEntry(const MessageMap* map, std::uint32_t message,
                                 winsys::WParam wParam) {
    const bool command = message == winsys::WM_COMMAND;
    const std::uint32_t id = winsys::lowWord(wParam);
    const std::uint32_t code = winsys::highWord(wParam);
    for (; map != nullptr; map = map->base) {
        for (const MessageMapEntry& entry : map->entries) {
            if (entry.message != message) continue;
            if (command && (entry.code != code || id < entry.firstId || id > entry.lastId)) {
                continue;
            }
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace framework
