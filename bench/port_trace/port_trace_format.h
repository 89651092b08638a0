// SPDX-License-Identifier: MIT
// The layout of a port trace file: what the trace library writes and the probe reads back.
#pragma once

#include <time.h>

#include <cstdint>

namespace bench {

// The file is a header followed by `capacity` slots of one steady-clock time each (nanoseconds
// of CLOCK_MONOTONIC), the moment a read of the status register began. The library maps the file
// shared, so the records survive however the traced program ends.
struct PortTraceHeader {
    char magic[8];           // kPortTraceMagic
    std::uint64_t capacity;  // slots after the header
    std::uint64_t reads;     // reads of the register seen, recorded or not
    std::uint64_t changes;   // reads whose byte differed from the one before
    std::uint64_t dropped;   // reads past the capacity, not recorded
};

inline constexpr char kPortTraceMagic[8] = {'Q', 'P', 'T', 'R', 'A', 'C', 'E', '1'};
inline constexpr std::uint64_t kDefaultPortTraceCapacity = 1u << 21;  // over an hour at 500/s

// The environment that drives the library.
inline constexpr const char* kTraceFileVariable = "QUORIN_PORT_TRACE";
inline constexpr const char* kFlipMaskVariable = "QUORIN_PORT_FLIP";
inline constexpr const char* kTracedPathVariable = "QUORIN_PORT_TRACE_PATH";
inline constexpr const char* kTracedPath = "/dev/port";
inline constexpr std::uint64_t kStatusRegisterOffset = 0x379;

// The trace's clock, read by the library for each record and by the probe for its measuring
// window, so that both sides agree on it.
inline std::uint64_t traceClockNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace bench
