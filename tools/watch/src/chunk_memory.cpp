// SPDX-License-Identifier: MIT
// The event buffer's chunks on Linux: anonymous mappings, whose pages the kernel commits as they
// are first written.
#include <sys/mman.h>

#include "watch/event_buffer.h"

namespace watch {

void* takeChunkMemory(std::size_t bytes) {
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void giveBackChunkMemory(void* memory, std::size_t bytes) { ::munmap(memory, bytes); }

}  // namespace watch
