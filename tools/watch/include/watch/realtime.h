// SPDX-License-Identifier: MIT
// Real-time priority for the sampler, only when asked (--realtime), and the line that says what
// the sampler's thread was given. On Linux taken before the port is opened, since opening drops
// CAP_SYS_NICE with every other privilege.
#pragma once

#include <string>

#include "base/result.h"

namespace watch {

struct RealtimeGrant {
    bool granted = false;
    std::string refusal;  // without it, the one line that says why (ending in a newline)
};

// The line told once the sampler runs: what it was granted ("real-time priority 1 (SCHED_FIFO),
// on CPU 3"; on Windows "time-critical priority (THREAD_PRIORITY_TIME_CRITICAL)"); empty when
// nothing was asked.
std::string grantedLine(bool realtime, int cpu);

#ifdef _WIN32
// THREAD_PRIORITY_TIME_CRITICAL: the highest priority of a process of the normal class, above
// every thread at normal priority on its processor, and open to any user. A thread that spins at
// it keeps its processor from them (Windows lets a starved thread run only now and then), so it
// is never taken unasked.
// Puts the calling thread at it; the sampling thread started from it afterwards takes the same,
// and the caller then goes back to normal priority (backToNormalPriority). Not granted: the line
// saying why, and it samples at normal priority.
RealtimeGrant raiseToRealtime();
void backToNormalPriority();
#else
// SCHED_FIFO's lowest priority: enough to come before every ordinary process on its core, and
// below every real-time thread the system runs for itself (interrupt threads run at 50). A
// thread that spins at it owns its CPU where real-time throttling is off, so it is never taken
// unasked.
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
    // sched_setscheduler(the calling thread, SCHED_FIFO, priority); its errno when it fails.
    virtual base::SystemResult<void> setFifo(int priority) = 0;
    // The calling thread back to SCHED_OTHER (always allowed).
    virtual void setNormal() = 0;
};
SchedulerCalls& linuxSchedulerCalls();

// Puts the calling thread at SCHED_FIFO kRealtimePriority where the limit or the capability
// allows it; the sampling thread started from it afterwards inherits it, and the caller then goes
// back to normal priority itself. Not granted: the line saying why, and it samples at normal
// priority.
RealtimeGrant raiseToRealtime(SchedulerCalls& calls);
#endif

}  // namespace watch
