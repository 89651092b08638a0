// SPDX-License-Identifier: MIT
// Fast mode's real-time priority: taken where the user may have it, never needed.
#pragma once

#include <string>

namespace watch {

// SCHED_FIFO's lowest priority: enough to come before every ordinary process on its core, and
// below every real-time thread the system runs for itself (interrupt threads run at 50).
inline constexpr int kRealtimePriority = 1;

// The calls it takes, behind an interface so that tests can stand in for them.
class SchedulerCalls {
  public:
    virtual ~SchedulerCalls() = default;
    // RLIMIT_RTPRIO's soft limit: the highest real-time priority the user may set without
    // privilege.
    virtual unsigned long rtprioLimit() = 0;
    // CAP_SYS_NICE in the effective set: any priority.
    virtual bool maySetAnyPriority() = 0;
    // sched_setscheduler(this process, SCHED_FIFO, priority): 0, or -errno.
    virtual int setFifo(int priority) = 0;
};
SchedulerCalls& linuxSchedulerCalls();

// Tries SCHED_FIFO at kRealtimePriority when the limit or the capability allows it. The one line
// to tell on standard error: that it runs at real-time priority, or why the allowed priority was
// not taken; nothing when the user may not have it (the usual case: it runs as well without).
std::string raiseToRealtime(SchedulerCalls& calls);

}  // namespace watch
