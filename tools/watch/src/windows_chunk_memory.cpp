// SPDX-License-Identifier: MIT
// The event buffer's chunks on Windows: committed virtual memory, which the system backs with
// pages as they are first written.
#include <windows.h>

#include "watch/event_buffer.h"

namespace watch {

void* takeChunkMemory(std::size_t bytes) {
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void giveBackChunkMemory(void* memory, std::size_t) { VirtualFree(memory, 0, MEM_RELEASE); }

}  // namespace watch
