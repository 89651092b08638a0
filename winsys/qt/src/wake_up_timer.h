// SPDX-License-Identifier: MIT
// The wake-up by timerfd, for event dispatchers other than glib's.
#pragma once

#include <QSocketNotifier>
#include <chrono>
#include <memory>

#include "wake_up.h"

namespace winsys::qt {

// A timerfd on the steady clock's CLOCK_MONOTONIC, watched by a socket notifier: one more file in
// the loop's poll and one system call a wait.
class WakeUpTimer final : public WakeUp {
  public:
    WakeUpTimer();  // throws std::system_error when the kernel gives no timer
    ~WakeUpTimer() override;
    WakeUpTimer(const WakeUpTimer&) = delete;
    WakeUpTimer& operator=(const WakeUpTimer&) = delete;

    void arm(std::chrono::nanoseconds deadline) override;
    void disarm() override;

  private:
    void set(std::chrono::nanoseconds deadline);

    int m_fd = -1;
    std::chrono::nanoseconds m_armed{0};  // the deadline set now; 0 when disarmed
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace winsys::qt
