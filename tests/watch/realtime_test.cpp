// SPDX-License-Identifier: MIT
// Real-time priority through the scheduler seam, only when asked: taken when the limit or the
// capability allows it, refused in one line saying why otherwise; what the sampler was given said
// in one line.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "watch/realtime.h"

namespace {

class FakeScheduler final : public watch::SchedulerCalls {
  public:
    unsigned long limit = 0;
    bool capable = false;
    int error = 0;   // the errno setFifo fails with; 0: it succeeds
    int setTo = -1;  // the priority asked for; -1 when never asked

    unsigned long rtprioLimit() override { return limit; }
    bool maySetAnyPriority() override { return capable; }
    base::SystemResult<void> setFifo(int priority) override {
        setTo = priority;
        if (error != 0) return base::systemError(error);
        return {};
    }
    void setNormal() override {}
};

TEST(RealtimePriority, TakenWhereAllowedAndARefusalToldInOneLine) {
    struct Case {
        const char* what;
        unsigned long limit;
        bool capable;
        int error;
        bool tried;
        bool granted;
        const char* refusal;
    };
    const Case cases[] = {
        {"no limit, no capability", 0, false, 0, false, false,
         "quorin-watch: --realtime: not permitted (it needs CAP_SYS_NICE, or a real-time priority "
         "limit, ulimit -r, of 1 or more); sampling at normal priority\n"},
        {"RLIMIT_RTPRIO allows it", 5, false, 0, true, true, ""},
        {"CAP_SYS_NICE allows it", 0, true, 0, true, true, ""},
        {"allowed, but the kernel says no", 99, false, EPERM, true, false,
         "quorin-watch: --realtime: real-time priority was allowed but not taken (Operation not "
         "permitted (EPERM)); sampling at normal priority\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScheduler calls;
        calls.limit = c.limit;
        calls.capable = c.capable;
        calls.error = c.error;
        const watch::RealtimeGrant grant = watch::raiseToRealtime(calls);
        EXPECT_EQ(grant.granted, c.granted);
        EXPECT_EQ(grant.refusal, c.refusal);
        EXPECT_EQ(calls.setTo, c.tried ? watch::kRealtimePriority : -1);
    }
}

TEST(RealtimePriority, WhatTheSamplerWasGivenIsOneLine) {
    EXPECT_EQ(watch::grantedLine(false, -1), "");
    EXPECT_EQ(watch::grantedLine(true, -1),
              "quorin-watch: the sampler runs at real-time priority 1 (SCHED_FIFO)\n");
    EXPECT_EQ(watch::grantedLine(false, 3), "quorin-watch: the sampler runs on CPU 3\n");
    EXPECT_EQ(watch::grantedLine(true, 0),
              "quorin-watch: the sampler runs at real-time priority 1 (SCHED_FIFO), on CPU 0\n");
}

}  // namespace
