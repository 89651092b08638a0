// SPDX-License-Identifier: MIT
// The timerfd behind the Qt presenter's waits.
#include "wake_up_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace winsys::qt {

WakeUpTimer::WakeUpTimer() {
    m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        throw std::system_error(errno, std::generic_category(),
                                "the Qt presenter could not create its wake-up timer (timerfd)");
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    // Nothing to do on activation: waking the loop is the whole point, and the next arm or
    // disarm, which every wait makes before it blocks again, clears the expiry without a read.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {});
}

WakeUpTimer::~WakeUpTimer() {
    m_notifier.reset();
    ::close(m_fd);
}

void WakeUpTimer::arm(std::chrono::nanoseconds deadline) {
    // An all-zero expiry would disarm the timer instead of firing it.
    deadline = std::max(deadline, std::chrono::nanoseconds(1));
    // Woken early by input, the same deadline is still set: keep it. Had it passed, its unread
    // expiry would still wake the loop at once, as setting it again would.
    if (deadline != m_armed) set(deadline);
}

void WakeUpTimer::disarm() {
    if (m_armed != std::chrono::nanoseconds(0)) set(std::chrono::nanoseconds(0));
}

void WakeUpTimer::set(std::chrono::nanoseconds deadline) {
    using namespace std::chrono;
    const seconds whole = duration_cast<seconds>(deadline);
    itimerspec value{};
    value.it_value.tv_sec = static_cast<time_t>(whole.count());
    value.it_value.tv_nsec = static_cast<long>((deadline - whole).count());
    // Setting the timer also clears an expiry that nobody has read yet.
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &value, nullptr);
    m_armed = deadline;
}

}  // namespace winsys::qt
