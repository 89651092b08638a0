// SPDX-License-Identifier: MIT
// Reads of a file timed from outside: one time per read, in order, and nothing for writes.
#include "read_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

TEST(ReadWatch, TimesEachReadOfTheFileAndNothingElse) {
    char name[] = "/tmp/quorin-read-watch-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 0x37A), 0);
    std::vector<std::uint64_t> times;
    {
        bench::ReadWatch watch{name};
        char byte = 0;
        for (std::size_t i = 0; i < 20; ++i) {
            ASSERT_EQ(pread(fd, &byte, 1, 0x379), 1);
            ASSERT_EQ(pwrite(fd, &byte, 1, 0x379), 1);  // a write is no read
            // The watch stamps each read before the next one comes, however busy the machine
            // (two reads it has not taken apart yet would merge into one).
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (watch.seen() <= i && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        times = watch.stop();
    }
    close(fd);
    unlink(name);
    ASSERT_EQ(times.size(), 20u);
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 4'000'000u) << "read " << i << " comes 5 ms after";
    }
}

TEST(ReadWatch, AFileThatIsNotThereIsAnError) {
    EXPECT_THROW(bench::ReadWatch{"/nonexistent/quorin-port"}, std::runtime_error);
}

}  // namespace
