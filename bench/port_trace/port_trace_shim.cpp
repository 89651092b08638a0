// SPDX-License-Identifier: MIT
// An LD_PRELOAD library that times every read of the status register through /dev/port.
//
// It stands between a program and the C library's open, close and pread (and their fortified
// forms, which a build with _FORTIFY_SOURCE calls in their place): it remembers which
// descriptor is /dev/port and, for each one-byte read at 0x379 on it, stores the moment the read
// began in a trace file mapped shared (no system call per tick, nothing written at exit). With
// QUORIN_PORT_FLIP=MASK every such read returns 0x00, MASK, 0x00, ... in turn, so every tick finds
// every line changed; a writer process cannot keep in step with the reads that closely. It is a
// measuring tool: the program still makes its own read of the real file, and the read's cost stays
// in the figures.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "port_trace_format.h"

namespace {

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using CloseFn = int (*)(int);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
// What a build with _FORTIFY_SOURCE calls instead where it cannot check a call at compile time.
using FortifiedOpenFn = int (*)(const char*, int);
using FortifiedOpenAtFn = int (*)(int, const char*, int);
using FortifiedPreadFn = ssize_t (*)(int, void*, size_t, off_t, size_t);

template <class Fn>
Fn next(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    Fn fn;
    static_assert(sizeof fn == sizeof symbol);
    std::memcpy(&fn, &symbol, sizeof fn);
    return fn;
}

struct State {
    std::atomic<int> portFd{-1};
    bench::PortTraceHeader* header = nullptr;
    std::uint64_t* slots = nullptr;
    unsigned flipMask = 0;
    unsigned flipNext = 0;
    int lastByte = -1;
};

State g_state;

void mapTraceFile() {
    const char* path = std::getenv(bench::kTraceFileVariable);
    if (path == nullptr || *path == '\0') return;
    const std::uint64_t capacity = bench::kDefaultPortTraceCapacity;
    const std::size_t size = sizeof(bench::PortTraceHeader) + capacity * sizeof(std::uint64_t);
    const int fd = next<OpenFn>("open")(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // The file stays sparse: only the pages that records reach take up memory.
    void* memory = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
        memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    next<CloseFn>("close")(fd);
    if (memory == MAP_FAILED) return;
    auto* header = static_cast<bench::PortTraceHeader*>(memory);
    std::memcpy(header->magic, bench::kPortTraceMagic, sizeof header->magic);
    header->capacity = capacity;
    g_state.header = header;
    g_state.slots = reinterpret_cast<std::uint64_t*>(header + 1);
}

__attribute__((constructor)) void startTrace() {
    mapTraceFile();
    if (const char* mask = std::getenv(bench::kFlipMaskVariable)) {
        g_state.flipMask = static_cast<unsigned>(std::strtoul(mask, nullptr, 0)) & 0xFFu;
    }
}

// The path whose reads are traced: /dev/port, or another file for the library's own tests.
const char* tracedPath() {
    static const char* const path = [] {
        const char* chosen = std::getenv(bench::kTracedPathVariable);
        return chosen != nullptr && *chosen != '\0' ? chosen : bench::kTracedPath;
    }();
    return path;
}

// Returns `fd`, so that each open wrapper ends in one call.
int noteOpen(const char* path, int fd) {
    if (fd >= 0 && path != nullptr && std::strcmp(path, tracedPath()) == 0) {
        g_state.portFd.store(fd, std::memory_order_relaxed);
    }
    return fd;
}

ssize_t tracedPread(PreadFn realPread, int fd, void* buffer, size_t count, off_t offset) {
    const bool isRegister = fd == g_state.portFd.load(std::memory_order_relaxed) && count == 1 &&
                            offset == static_cast<off_t>(bench::kStatusRegisterOffset);
    if (!isRegister) return realPread(fd, buffer, count, offset);

    const std::uint64_t began = bench::traceClockNanoseconds();
    const ssize_t got = realPread(fd, buffer, count, offset);
    if (got != 1) return got;
    auto* byte = static_cast<unsigned char*>(buffer);
    if (g_state.flipMask != 0) {
        *byte = static_cast<unsigned char>(g_state.flipNext);
        g_state.flipNext ^= g_state.flipMask;
    }
    if (bench::PortTraceHeader* header = g_state.header) {
        const std::uint64_t index = header->reads++;
        if (index < header->capacity) {
            g_state.slots[index] = began;
        } else {
            ++header->dropped;
        }
        if (g_state.lastByte >= 0 && g_state.lastByte != *byte) ++header->changes;
    }
    g_state.lastByte = *byte;
    return got;
}

// The mode is passed only with O_CREAT or O_TMPFILE; O_TMPFILE includes O_DIRECTORY's bit, so a
// plain directory open (opendir) must not count as one and read an argument that is not there.
mode_t modeArgument(int flags, va_list arguments) {
    const bool hasMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return hasMode ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
}

}  // namespace

extern "C" {

// The C library's headers declare its fortified entry points only in a build with
// _FORTIFY_SOURCE; this library defines them in every build, so it declares them itself.
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int directory, const char* path, int flags);
int __openat64_2(int directory, const char* path, int flags);
ssize_t __pread_chk(int fd, void* buffer, size_t count, off_t offset, size_t size);
ssize_t __pread64_chk(int fd, void* buffer, size_t count, off_t offset, size_t size);

int open(const char* path, int flags, ...) {
    static const OpenFn realOpen = next<OpenFn>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return noteOpen(path, realOpen(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
    static const OpenFn realOpen = next<OpenFn>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return noteOpen(path, realOpen(path, flags, mode));
}

int openat(int directory, const char* path, int flags, ...) {
    static const OpenAtFn realOpenAt = next<OpenAtFn>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return noteOpen(path, realOpenAt(directory, path, flags, mode));
}

int openat64(int directory, const char* path, int flags, ...) {
    static const OpenAtFn realOpenAt = next<OpenAtFn>("openat64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return noteOpen(path, realOpenAt(directory, path, flags, mode));
}

int __open_2(const char* path, int flags) {
    static const FortifiedOpenFn realOpen = next<FortifiedOpenFn>("__open_2");
    return noteOpen(path, realOpen(path, flags));
}

int __open64_2(const char* path, int flags) {
    static const FortifiedOpenFn realOpen = next<FortifiedOpenFn>("__open64_2");
    return noteOpen(path, realOpen(path, flags));
}

int __openat_2(int directory, const char* path, int flags) {
    static const FortifiedOpenAtFn realOpenAt = next<FortifiedOpenAtFn>("__openat_2");
    return noteOpen(path, realOpenAt(directory, path, flags));
}

int __openat64_2(int directory, const char* path, int flags) {
    static const FortifiedOpenAtFn realOpenAt = next<FortifiedOpenAtFn>("__openat64_2");
    return noteOpen(path, realOpenAt(directory, path, flags));
}

int close(int fd) {
    static const CloseFn realClose = next<CloseFn>("close");
    int expected = fd;
    g_state.portFd.compare_exchange_strong(expected, -1, std::memory_order_relaxed);
    return realClose(fd);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    static const PreadFn realPread = next<PreadFn>("pread");
    return tracedPread(realPread, fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    static const PreadFn realPread = next<PreadFn>("pread64");
    return tracedPread(realPread, fd, buffer, count, offset);
}

// The fortified reads check the buffer's size, then read as pread does.
ssize_t __pread_chk(int fd, void* buffer, size_t count, off_t offset, size_t size) {
    static const FortifiedPreadFn realPread = next<FortifiedPreadFn>("__pread_chk");
    if (count > size) return realPread(fd, buffer, count, offset, size);  // it aborts
    static const PreadFn plainPread = next<PreadFn>("pread");
    return tracedPread(plainPread, fd, buffer, count, offset);
}

ssize_t __pread64_chk(int fd, void* buffer, size_t count, off_t offset, size_t size) {
    static const FortifiedPreadFn realPread = next<FortifiedPreadFn>("__pread64_chk");
    if (count > size) return realPread(fd, buffer, count, offset, size);
    static const PreadFn plainPread = next<PreadFn>("pread64");
    return tracedPread(plainPread, fd, buffer, count, offset);
}

}  // extern "C"
