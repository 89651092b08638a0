// SPDX-License-Identifier: MIT
// The timers' due times and the rule for a tick taken late.
#include "winsys/timer_queue.h"

#include <algorithm>

namespace winsys {
namespace {

// The timer due first, or the end of an empty list.
template <typename Timers>
auto dueFirst(Timers& timers) {
    return std::min_element(timers.begin(), timers.end(),
                            [](const auto& a, const auto& b) { return a.due < b.due; });
}

}  // namespace

void TimerQueue::set(WindowHandle window, std::uintptr_t id, Nanoseconds period, Nanoseconds now) {
    const Tick tick{window, id};
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [&](const Timer& timer) { return timer.tick == tick; });
    if (it != m_timers.end()) {
        it->period = period;
        it->due = now + period;
        return;
    }
    m_timers.push_back({tick, period, now + period});
}

bool TimerQueue::kill(WindowHandle window, std::uintptr_t id) {
    const Tick tick{window, id};
    return std::erase_if(m_timers, [&](const Timer& timer) { return timer.tick == tick; }) > 0;
}

void TimerQueue::killAllOf(WindowHandle window) {
    std::erase_if(m_timers, [&](const Timer& timer) { return timer.tick.window == window; });
}

std::optional<TimerQueue::Nanoseconds> TimerQueue::nextDue() const {
    const auto first = dueFirst(m_timers);
    if (first == m_timers.end()) return std::nullopt;
    return first->due;
}

std::optional<Tick> TimerQueue::take(Nanoseconds now) {
    const auto first = dueFirst(m_timers);
    if (first == m_timers.end() || first->due > now) return std::nullopt;
    first->due += first->period;
    // Taken a period or more late: the ticks it missed are not made up.
    if (first->due <= now) first->due = now + first->period;
    return first->tick;
}

}  // namespace winsys
