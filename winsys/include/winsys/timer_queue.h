// SPDX-License-Identifier: MIT
// The windows' timers: when each one's tick falls due, and which tick is due first.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "winsys/types.h"

namespace winsys {

// A tick, as the loop sends it: WM_TIMER to the window, with the timer's id.
struct Tick {
    WindowHandle window = 0;
    std::uintptr_t id = 0;
    bool operator==(const Tick&) const = default;
};

// Ticks never pile up. A timer has one due time, so at most one tick pending; a tick taken late
// sets the next one period after it was taken, never at a due time already past, so a loop that
// fell behind gets one tick and not a burst of the ones it missed. A timer that is killed, or
// whose window is gone, has no tick left. Timers due at the same time tick in the order they were
// first set (setting one again keeps its place): an order a program can rely on, the same in every
// run.
class TimerQueue {
  public:
    using Nanoseconds = std::chrono::nanoseconds;

    // Starts a timer, first due one period after `now`; setting it again restarts it with the
    // new period.
    void set(WindowHandle window, std::uintptr_t id, Nanoseconds period, Nanoseconds now);
    bool kill(WindowHandle window, std::uintptr_t id);  // false when there was no such timer
    void killAllOf(WindowHandle window);

    // When the first tick falls due; nothing when there is no timer.
    std::optional<Nanoseconds> nextDue() const;
    // The tick due first, when one is due at `now`; its timer is then due again one period on.
    std::optional<Tick> take(Nanoseconds now);

  private:
    struct Timer {
        Tick tick;
        Nanoseconds period;
        Nanoseconds due;
    };
    std::vector<Timer> m_timers;  // a few timers: a search is cheaper than a heap
};

}  // namespace winsys
