// SPDX-License-Identifier: MIT
// Taking real-time priority for the sampler, and the calls that do it on Linux.
#include "watch/realtime.h"

#include <sched.h>
#include <sys/resource.h>

#include <cerrno>

#include "port/errno_text.h"
#include "port/privilege_calls.h"

namespace watch {
namespace {

constexpr int kCapSysNice = 23;

class LinuxSchedulerCalls final : public SchedulerCalls {
  public:
    unsigned long rtprioLimit() override {
        rlimit limit{};
        if (::getrlimit(RLIMIT_RTPRIO, &limit) != 0) return 0;
        return static_cast<unsigned long>(limit.rlim_cur);
    }
    bool maySetAnyPriority() override {
        const base::SystemResult<port::CapabilitySets> sets = port::linuxPrivilegeCalls().capget();
        return sets && (sets->effective & (std::uint64_t{1} << kCapSysNice)) != 0;
    }
    // On Linux a pid of 0 names the calling thread alone.
    base::SystemResult<void> setFifo(int priority) override {
        sched_param param{};
        param.sched_priority = priority;
        if (::sched_setscheduler(0, SCHED_FIFO, &param) != 0) return base::systemError(errno);
        return {};
    }
    void setNormal() override {
        sched_param param{};
        ::sched_setscheduler(0, SCHED_OTHER, &param);
    }
};

}  // namespace

SchedulerCalls& linuxSchedulerCalls() {
    static LinuxSchedulerCalls calls;
    return calls;
}

RealtimeGrant raiseToRealtime(SchedulerCalls& calls) {
    if (calls.rtprioLimit() < static_cast<unsigned long>(kRealtimePriority) &&
        !calls.maySetAnyPriority()) {
        return {false,
                "quorin-watch: --realtime: not permitted (it needs CAP_SYS_NICE, or a real-time "
                "priority limit, ulimit -r, of 1 or more); sampling at normal priority\n"};
    }
    if (const base::SystemResult<void> set = calls.setFifo(kRealtimePriority); !set) {
        return {false, "quorin-watch: --realtime: real-time priority was allowed but not taken (" +
                           port::describeErrno(set.failure().code) +
                           "); sampling at normal priority\n"};
    }
    return {true, {}};
}

}  // namespace watch
