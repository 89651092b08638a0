// SPDX-License-Identifier: MIT
// Drives Pin 10 pulses of a known width on a simulated port file: COUNT pulses, each WIDTH
// microseconds high (bit 6 of the status byte at 0x379), SPACING microseconds apart, timed by
// watching the monotonic clock. Prints the widths it really drove (the writes take time too), so
// that a record's widths are set against what was on the line, not what was asked. With TIMES, it
// also writes there on the wall clock, where a record's times can find them, the window each
// pulse was on the line in: from before the write that raised it to after the one that cleared
// it (nanoseconds, one pulse a line).
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver_clock.h"

namespace {

constexpr off_t kStatusRegister = 0x379;
constexpr std::uint8_t kIdle = 0x18;   // every line at rest, Pin 10 (bit 6) low
constexpr std::uint8_t kPin10 = 0x40;  // bit 6
using bench::nowNs;
using bench::parseLong;
using bench::waitUntil;
using bench::wallNs;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: quorin_pulse_driver FILE COUNT WIDTH_US SPACING_US [TIMES]\n");
        return 2;
    }
    const long count = parseLong(argv[2]);
    const long widthUs = parseLong(argv[3]);
    const long spacingUs = parseLong(argv[4]);
    if (count < 1 || widthUs < 1 || spacingUs <= widthUs) {
        std::fprintf(stderr,
                     "quorin_pulse_driver: COUNT >= 1, WIDTH_US >= 1, SPACING_US > WIDTH_US\n");
        return 2;
    }
    const int file = ::open(argv[1], O_WRONLY | O_CLOEXEC);
    if (file < 0) {
        std::fprintf(stderr, "quorin_pulse_driver: cannot open %s: %s\n", argv[1],
                     std::strerror(errno));
        return 1;
    }
    FILE* times = argc == 6 ? std::fopen(argv[5], "w") : nullptr;
    if (argc == 6 && times == nullptr) {
        std::fprintf(stderr, "quorin_pulse_driver: cannot open %s: %s\n", argv[5],
                     std::strerror(errno));
        return 1;
    }
    const auto put = [file](std::uint8_t value) {
        return ::pwrite(file, &value, 1, kStatusRegister) == 1;
    };
    if (!put(kIdle)) return 1;
    std::int64_t shortest = INT64_MAX;
    std::int64_t longest = 0;
    std::int64_t total = 0;
    std::int64_t due = nowNs() + spacingUs * 1000;
    for (long i = 0; i < count; ++i) {
        waitUntil(due);
        const std::int64_t rising = nowNs();  // the edge comes while the write runs
        if (!put(static_cast<std::uint8_t>(kIdle | kPin10))) return 1;
        const std::int64_t rose = nowNs();  // the byte is in the file from here
        waitUntil(rose + widthUs * 1000);
        if (!put(kIdle)) return 1;
        const std::int64_t fell = nowNs();  // the clear is in the file by here
        const std::int64_t width = fell - rose;
        if (times) {
            // On the wall clock, as a record's times are; read after the edges, not between them.
            const std::int64_t offset = wallNs() - nowNs();
            std::fprintf(times, "%lld %lld\n", static_cast<long long>(rising + offset),
                         static_cast<long long>(fell + offset));
        }
        shortest = std::min(shortest, width);
        longest = std::max(longest, width);
        total += width;
        due += spacingUs * 1000;
    }
    std::printf(
        "driven_pulses=%ld\ndriven_width_us_shortest=%.2f\ndriven_width_us_mean=%.2f\n"
        "driven_width_us_longest=%.2f\n",
        count, static_cast<double>(shortest) / 1e3,
        static_cast<double>(total) / 1e3 / static_cast<double>(count),
        static_cast<double>(longest) / 1e3);
    return 0;
}
