// SPDX-License-Identifier: MIT
// Port trace files: the header checked, the recorded slots read.
#include "port_trace_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "port_trace_format.h"

namespace bench {

// Loads a trace file by checking its fixed header first and then reading the array of time stamps
// behind it in one go. The header's magic must match before its counts are used, and each failure
// fills error and returns nothing, so a caller never gets a partial trace.
std::optional<PortTrace> readPortTrace(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot open: " + std::strerror(errno);
        return std::nullopt;
    }
    PortTraceHeader header{};
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) {
        error = path + ": shorter than a trace header";
        return std::nullopt;
    }
    if (std::memcmp(header.magic, kPortTraceMagic, sizeof header.magic) != 0) {
        error = path + ": not a port trace (no traced program opened /dev/port and wrote it?)";
        return std::nullopt;
    }
    PortTrace trace;
    trace.reads = header.reads;
    trace.changes = header.changes;
    trace.dropped = header.dropped;
    // reads can exceed the slots the file has room for, so 1000 reads with a capacity of 600 load
    // 600 times, while trace.reads still says 1000.
    const std::uint64_t recorded = std::min(header.reads, header.capacity);
    trace.readTimes.resize(recorded);
    const auto bytes = static_cast<std::streamsize>(recorded * sizeof(std::uint64_t));
    if (!file.read(reinterpret_cast<char*>(trace.readTimes.data()), bytes)) {
        error = path + ": cut short: the header counts " + std::to_string(recorded) + " reads";
        return std::nullopt;
    }
    return trace;
}

}  // namespace bench
