// SPDX-License-Identifier: MIT
// Drives a square wave on Pin 13 of a simulated port file: COUNT edges at RATE edges a second
// (bit 4 of the status byte at 0x379 toggled, the other lines still), timed by watching the
// monotonic clock. An edge that comes late (the driver was not run) is not made up with a burst:
// the next one is due a period after it. Prints how many edges it drove and over how long, so
// that a record's share is set against what was on the line.
//
// Usage: quorin_square_driver FILE RATE COUNT
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver_clock.h"

namespace {

constexpr off_t kStatusRegister = 0x379;
constexpr std::uint8_t kIdle = 0x08;   // Pin 15 high, the others low
constexpr std::uint8_t kPin13 = 0x10;  // bit 4
using bench::kSecondNs;
using bench::nowNs;
using bench::parseLong;
using bench::waitUntil;

}  // namespace

int main(int argc, char** argv) {
    const long rate = argc == 4 ? parseLong(argv[2]) : -1;
    const long count = argc == 4 ? parseLong(argv[3]) : -1;
    if (rate < 1 || rate > 10'000'000 || count < 1) {
        std::fprintf(stderr, "usage: quorin_square_driver FILE RATE COUNT (RATE edges a second)\n");
        return 2;
    }
    const int file = ::open(argv[1], O_WRONLY | O_CLOEXEC);
    if (file < 0) {
        std::fprintf(stderr, "quorin_square_driver: cannot open %s: %s\n", argv[1],
                     std::strerror(errno));
        return 1;
    }
    const std::int64_t periodNs = kSecondNs / rate;
    std::uint8_t value = kIdle;
    if (::pwrite(file, &value, 1, kStatusRegister) != 1) return 1;
    const std::int64_t start = nowNs();
    std::int64_t due = start + periodNs;
    for (long i = 0; i < count; ++i) {
        waitUntil(due);
        value ^= kPin13;
        if (::pwrite(file, &value, 1, kStatusRegister) != 1) return 1;
        const std::int64_t now = nowNs();
        due += periodNs;
        if (now > due) due = now + periodNs;  // late: no burst to catch up
    }
    const double seconds = static_cast<double>(nowNs() - start) / 1e9;
    std::printf("driven_edges=%ld\ndriven_seconds=%.6f\ndriven_rate=%.0f\n", count, seconds,
                static_cast<double>(count) / seconds);
    return 0;
}
