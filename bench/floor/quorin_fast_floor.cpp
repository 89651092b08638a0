// SPDX-License-Identifier: MIT
// The floor under quorin-watch's fast mode: the status register read back to back, as fast as
// the port answers, with nothing else done. quorin-watch --period 0 is set against its rate.
//
// Usage: quorin_fast_floor [SECONDS] (default 5). It reads whatever /dev/port is (the benchmark
// shows it the simulated port, as it does the other programs) and ends printing
// "reads_per_s N".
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
    if (!(seconds > 0) || seconds > 3600) {
        std::fprintf(stderr, "usage: quorin_fast_floor [SECONDS, up to 3600]\n");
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
    while ((now = base::monotonicNs()) < end) {
        for (int i = 0; i < 4096; ++i) {
            std::uint8_t status = 0;
            if (::pread(port, &status, 1, kStatusRegister) != 1) {
                std::fprintf(stderr, "quorin_fast_floor: cannot read /dev/port: %s\n",
                             std::strerror(errno));
                return 1;
            }
        }
        reads += 4096;
    }
    std::printf("reads_per_s %.0f\n",
                static_cast<double>(reads) * 1e9 / static_cast<double>(now - start));
    return 0;
}
