// SPDX-License-Identifier: MIT
// Timing a file's reads with inotify.
#include "read_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "port_trace_format.h"

namespace bench {

ReadWatch::ReadWatch(const std::string& path) {
    inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    wake_ = eventfd(0, EFD_CLOEXEC);
    if (inotify_ < 0 || wake_ < 0 || inotify_add_watch(inotify_, path.c_str(), IN_ACCESS) < 0) {
        // Copied before the calls to close, which may change errno.
        const std::string why = std::strerror(errno);
        if (inotify_ >= 0) close(inotify_);
        if (wake_ >= 0) close(wake_);
        throw std::runtime_error("cannot watch the reads of " + path + ": " + why);
    }
    times_.reserve(1u << 16);
    // Started last, once both descriptors are open and the vector is reserved, because the thread
    // uses them at once.
    thread_ = std::thread([this] { watch(); });
}

ReadWatch::~ReadWatch() { stop(); }

std::vector<std::uint64_t> ReadWatch::stop() {
    // After the first call the thread is no longer joinable, so a second call, or the destructor
    // after it, closes nothing twice and just returns the same times.
    if (thread_.joinable()) {
        // An eventfd takes an eight-byte count; a value above zero makes it readable, which ends
        // the poll that has no timeout.
        const std::uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
        thread_.join();
        close(inotify_);
        close(wake_);
    }
    // The vector has no lock: it may be read here because the thread has been joined.
    return times_;
}

void ReadWatch::watch() {
    alignas(inotify_event) char events[4096];
    for (;;) {
        pollfd ready[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0 && errno != EINTR) return;
        // Tested before the read, so events still queued when the stop arrives are not counted.
        if (ready[1].revents != 0) return;
        // One stamp serves every event that the next read returns.
        const std::uint64_t now = traceClockNanoseconds();
        const ssize_t got = read(inotify_, events, sizeof events);
        // After an interrupted poll the non-blocking read may return -1, and the loop is then
        // skipped.
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if ((event->mask & IN_ACCESS) != 0) {
                times_.push_back(now);
                ++seen_;
            }
            // Events vary in size: a name of `len` bytes may follow the fixed part.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace bench
