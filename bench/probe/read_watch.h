// SPDX-License-Identifier: MIT
// The reads of a file timed from outside the program that makes them: an inotify watch for
// IN_ACCESS, for a program the trace library cannot be preloaded into (one started set-user-id,
// for which the C library ignores LD_PRELOAD paths).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// Each read of the file raises one event, which a thread of the probe's stamps with the trace
// clock when it arrives: a few microseconds after the read. Two reads whose events arrive
// together, because the probe was not scheduled in between, are counted as one (inotify merges
// them), so a stalled probe shows as a longer interval, never as a shorter one.
class ReadWatch {
  public:
    explicit ReadWatch(const std::string& path);  // throws std::runtime_error
    ~ReadWatch();
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    // Stops watching; the times of the reads seen, in order.
    std::vector<std::uint64_t> stop();
    // How many reads have been stamped so far.
    std::size_t seen() const { return seen_.load(); }

  private:
    void watch();

    int inotify_ = -1;
    int wake_ = -1;
    std::vector<std::uint64_t> times_;
    std::atomic<std::size_t> seen_{0};
    std::thread thread_;
};

}  // namespace bench
