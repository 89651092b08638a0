// SPDX-License-Identifier: MIT
// ioperm: the one port asked for, read with inb, given back; and the line each refusal gives.
#include "port/ioperm_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_syscalls.h"

namespace port {
namespace {

using ::testing::ElementsAre;
using testing::FakeSyscalls;
using ::testing::HasSubstr;

TEST(IopermAccess, AsksForPort0x379AloneReadsItWithInbAndGivesItBack) {
    FakeSyscalls calls;
    calls.status = 0x88;

    WayResult opening = openIoperm(calls, Lockdown::None);
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    EXPECT_EQ(opening.value()->read().value(), 0x88);
    opening.value().reset();
    EXPECT_THAT(calls.log, ElementsAre("ioperm 889 1 1", "inb 889", "ioperm 889 1 0"));
}

TEST(IopermAccess, EachRefusalNamesTheCallTheErrorAndWhy) {
    struct Case {
        int error;
        Lockdown lockdown;
        std::string says;
    };
    for (const Case& c : {Case{EPERM, Lockdown::None,
                               "ioperm(0x379): Operation not permitted (EPERM); it needs "
                               "the capability CAP_SYS_RAWIO"},
                          Case{EPERM, Lockdown::Integrity,
                               "locked down (integrity), which refuses ioperm even to root"},
                          Case{ENOSYS, Lockdown::None,
                               "Function not implemented (ENOSYS); this kernel was built "
                               "without ioperm"}}) {
        FakeSyscalls calls;
        calls.iopermResult = -c.error;
        const WayResult opening = openIoperm(calls, c.lockdown);
        EXPECT_FALSE(opening.ok());
        EXPECT_THAT(refusalLine(opening.failure()), HasSubstr(c.says));
        EXPECT_TRUE(calls.calls("inb").empty()) << "inb without permission would fault";
    }
}

}  // namespace
}  // namespace port
