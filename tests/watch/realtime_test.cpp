// SPDX-License-Identifier: MIT
// Fast mode's real-time priority through the scheduler seam: taken when the limit or the
// capability allows it and said in one line, a failure a note, nothing tried without either.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "watch/realtime.h"

namespace {

class FakeScheduler final : public watch::SchedulerCalls {
  public:
    unsigned long limit = 0;
    bool capable = false;
    int result = 0;
    int setTo = -1;  // the priority asked for; -1 when never asked

    unsigned long rtprioLimit() override { return limit; }
    bool maySetAnyPriority() override { return capable; }
    int setFifo(int priority) override {
        setTo = priority;
        return result;
    }
};

TEST(RealtimePriority, TakenWhereAllowedAndToldInOneLine) {
    struct Case {
        const char* what;
        unsigned long limit;
        bool capable;
        int result;
        bool tried;
        const char* says;  // the whole line; "" for nothing
    };
    const Case cases[] = {
        {"no limit, no capability", 0, false, 0, false, ""},
        {"RLIMIT_RTPRIO allows it", 5, false, 0, true,
         "quorin-watch: running at real-time priority 1 (SCHED_FIFO)\n"},
        {"CAP_SYS_NICE allows it", 0, true, 0, true,
         "quorin-watch: running at real-time priority 1 (SCHED_FIFO)\n"},
        {"allowed, but the kernel says no", 99, false, -EPERM, true,
         "quorin-watch: real-time priority was allowed but not taken (Operation not permitted "
         "(EPERM)); "
         "sampling at normal priority\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScheduler calls;
        calls.limit = c.limit;
        calls.capable = c.capable;
        calls.result = c.result;
        EXPECT_EQ(watch::raiseToRealtime(calls), c.says);
        EXPECT_EQ(calls.setTo, c.tried ? watch::kRealtimePriority : -1);
    }
}

}  // namespace
