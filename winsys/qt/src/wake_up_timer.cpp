// The timerfd behind the Qt presenter's waits.
#include "wake_up_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace winsys::qt {

WakeUpTimer::WakeUpTimer() {
    m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        throw std::system_error(errno, std::generic_category(),
                                "the Qt presenter could not create its wake-up timer (timerfd)");
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [fd = m_fd] {
        // Reading clears the expiry, or the notifier would fire on every pass of the loop.
        std::uint64_t expiries = 0;
        [[maybe_unused]] const ssize_t got = ::read(fd, &expiries, sizeof expiries);
    });
}

WakeUpTimer::~WakeUpTimer() {
    m_notifier.reset();
    ::close(m_fd);
}

void WakeUpTimer::arm(std::chrono::nanoseconds deadline) {
    // An all-zero expiry would disarm the timer instead of firing it.
    set(std::max(deadline, std::chrono::nanoseconds(1)));
}

void WakeUpTimer::disarm() { set(std::chrono::nanoseconds(0)); }

void WakeUpTimer::set(std::chrono::nanoseconds deadline) {
    using namespace std::chrono;
    const seconds whole = duration_cast<seconds>(deadline);
    itimerspec value{};
    value.it_value.tv_sec = static_cast<time_t>(whole.count());
    value.it_value.tv_nsec = static_cast<long>((deadline - whole).count());
    // Setting the timer also clears an expiry that nobody has read yet.
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &value, nullptr);
}

}  // namespace winsys::qt
