// SPDX-License-Identifier: MIT
// Waiting, on the X server, for a process's first top-level window to be mapped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>

struct xcb_connection_t;

namespace bench {

class WindowMapWatch {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Outcome { Mapped, ProcessEnded, TimedOut };

    // Connects to $DISPLAY and listens for windows mapped on the root; throws std::runtime_error
    // when there is no display. Make it before starting the program, so no map goes unseen.
    WindowMapWatch();
    ~WindowMapWatch();
    WindowMapWatch(const WindowMapWatch&) = delete;
    WindowMapWatch& operator=(const WindowMapWatch&) = delete;

    // Waits for a top-level window whose _NET_WM_PID is `pid` to be mapped, for the process to
    // end (`pidFd` readable) or for `deadline`. `mappedAt` is when the map became known here.
    Outcome waitForMap(pid_t pid, int pidFd, Clock::time_point deadline,
                       Clock::time_point& mappedAt);

    // The window that waitForMap saw mapped.
    std::uint32_t mappedWindow() const { return m_mappedWindow; }

  private:
    bool belongsTo(std::uint32_t window, pid_t pid);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_pidAtom = 0;
    std::uint32_t m_mappedWindow = 0;
};

}  // namespace bench
