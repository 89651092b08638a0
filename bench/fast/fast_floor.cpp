// SPDX-License-Identifier: MIT
// The most any program can sample: reads of the status register back to back, nothing else, for
// a number of seconds; prints the reads a second. quorin-watch's fast mode is set against it.
//
// It reads whatever /dev/port is: the benchmark script shows it the simulated port.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr off_t kStatusRegister = 0x379;
constexpr std::int64_t kSecondNs = 1'000'000'000;

std::int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kSecondNs + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc == 2 ? std::strtod(argv[1], nullptr) : 0;
    if (!(seconds > 0 && seconds < 3600)) {
        std::fprintf(stderr, "usage: quorin_fast_floor SECONDS (above 0, below 3600)\n");
        return 2;
    }
    const int port = ::open("/dev/port", O_RDONLY | O_CLOEXEC);
    if (port < 0) {
        std::fprintf(stderr, "quorin_fast_floor: cannot open /dev/port: %s\n",
                     std::strerror(errno));
        return 1;
    }
    const std::int64_t start = nowNs();
    const std::int64_t end = start + static_cast<std::int64_t>(seconds * 1e9);
    unsigned long long reads = 0;
    std::int64_t now = start;
    // The clock is read after every read, as any loop that stamps its samples must.
    while (now < end) {
        std::uint8_t status = 0;
        if (::pread(port, &status, 1, kStatusRegister) != 1) {
            std::fprintf(stderr, "quorin_fast_floor: cannot read /dev/port: %s\n",
                         std::strerror(errno));
            return 1;
        }
        ++reads;
        now = nowNs();
    }
    std::printf("reads_per_s=%.1f\n",
                static_cast<double>(reads) * 1e9 / static_cast<double>(now - start));
    return 0;
}
