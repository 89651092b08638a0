// SPDX-License-Identifier: MIT
// The floor under quorin-watch's fast mode: the status register read back to back, as fast as
// the port answers, with nothing else done. quorin-watch --period 0 is set against its rate.
//
// Usage: quorin_fast_floor [SECONDS] [--stamped] (default 5 s). It reads whatever /dev/port is
// (the benchmark shows it the simulated port, as it does the other programs) and ends printing
// "reads_per_s N". --stamped reads the monotonic clock after every read, as the least any loop
// that stamps its samples must do: the part of the gap to the bare floor that time stamps cost.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clock.h"

namespace {

constexpr off_t kStatusRegister = 0x379;

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 5.0;
    const bool stamped = argc > 2 && std::strcmp(argv[2], "--stamped") == 0;
    if (!(seconds > 0) || seconds > 3600 || argc > 3 || (argc == 3 && !stamped)) {
        std::fprintf(stderr, "usage: quorin_fast_floor [SECONDS, up to 3600] [--stamped]\n");
        return 2;
    }
    const int port = ::open("/dev/port", O_RDONLY | O_CLOEXEC);
    if (port < 0) {
        std::fprintf(stderr, "quorin_fast_floor: cannot open /dev/port: %s\n",
                     std::strerror(errno));
        return 1;
    }
    const std::int64_t start = base::monotonicNs();
    const std::int64_t end = start + static_cast<std::int64_t>(seconds * 1e9);
    unsigned long long reads = 0;
    std::int64_t now = start;
    // Reads only: the clock is looked at once every 4096 of them, so the floor is the port's own.
    // Stamped, once a read as well.
    std::int64_t stamp = 0;
    while ((now = base::monotonicNs()) < end) {
        for (int i = 0; i < 4096; ++i) {
            std::uint8_t status = 0;
            if (::pread(port, &status, 1, kStatusRegister) != 1) {
                std::fprintf(stderr, "quorin_fast_floor: cannot read /dev/port: %s\n",
                             std::strerror(errno));
                return 1;
            }
            if (stamped) stamp = base::monotonicNs();
        }
        reads += 4096;
    }
    if (stamp < 0) return 1;  // keeps the stamps from being left out by the compiler
    std::printf("reads_per_s %.0f\n",
                static_cast<double>(reads) * 1e9 / static_cast<double>(now - start));
    return 0;
}
