// SPDX-License-Identifier: MIT
// A privileged start closed to tracing: only such a start, before the opening opens anything,
// and a failure that stops it.
#include "port/tracer_lockout.h"

#include <sys/prctl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_syscalls.h"
#include "port/status_port.h"

namespace port {
namespace {

using testing::FakePrivilegeCalls;
using testing::FakeSyscalls;
using ::testing::HasSubstr;

const std::string kSetDumpable = "prctl:" + std::to_string(PR_SET_DUMPABLE);

TEST(TracerLockout, OnlyAPrivilegedStartIsMadeNonDumpable) {
    struct Case {
        const char* name;
        bool secure;
        bool refused;  // PR_SET_DUMPABLE fails with EINVAL
        bool dumpableAfter;
        const char* says;  // in the message; nullptr: no message
    };
    for (const Case& c : {
             Case{"an ordinary start stays debuggable", false, false, true, nullptr},
             Case{"a privileged start", true, false, false, nullptr},
             Case{"a privileged start the kernel refuses", true, true, true,
                  "quorin-watch: cannot keep other programs from tracing it: "
                  "prctl(PR_SET_DUMPABLE, 0) failed: Invalid argument (EINVAL)"},
         }) {
        SCOPED_TRACE(c.name);
        FakePrivilegeCalls privileges;
        privileges.secure = c.secure;
        if (c.refused) privileges.fail[kSetDumpable] = EINVAL;
        const base::Result<void> locked = lockOutTracers(privileges, "quorin-watch");
        EXPECT_EQ(privileges.dumpable, c.dumpableAfter);
        if (c.says == nullptr) {
            EXPECT_TRUE(locked.ok()) << locked.failure().words;
        } else {
            ASSERT_FALSE(locked.ok());
            EXPECT_THAT(locked.failure().words, HasSubstr(c.says));
            EXPECT_THAT(locked.failure().words, HasSubstr("quorin-watch stops here"));
        }
    }
}

// Whatever its caller did first, the opening opens nothing of a privileged start while the
// process can be traced: a capability start stays dumpable after exec when its caller held the
// capabilities already.
TEST(TracerLockout, TheOpeningOpensNothingWhileAPrivilegedStartCanBeTraced) {
    FakeSyscalls calls;
    FakePrivilegeCalls privileges;
    privileges.secure = true;
    privileges.caps = {1ULL << 17, 1ULL << 17, 0};
    calls.opens["/dev/port"] = -EACCES;
    calls.iopermResult = -EPERM;
    calls.addParport(0, 0x378, -EACCES);
    std::vector<std::string> openedWhileDumpable;
    calls.beforeOpen = [&](const std::string& path) {
        if (privileges.dumpable) openedWhileDumpable.push_back(path);
    };

    EXPECT_FALSE(openStatusPort({}, {calls, privileges}, [](auto&) {}).ok());
    EXPECT_FALSE(calls.calls("open").empty()) << "the test saw no opening";
    EXPECT_THAT(openedWhileDumpable, ::testing::IsEmpty());
}

TEST(TracerLockout, AFailedLockoutStopsTheOpeningBeforeItOpensAnything) {
    FakeSyscalls calls;
    FakePrivilegeCalls privileges;
    privileges.secure = true;
    privileges.caps = {1ULL << 17, 1ULL << 17, 0};
    privileges.fail[kSetDumpable] = EPERM;
    calls.opens["/dev/port"] = 5;

    const StatusPortAccess access = openStatusPort({}, {calls, privileges}, [](auto&) {});
    EXPECT_FALSE(access.ok());
    EXPECT_THAT(access.message(), HasSubstr("quorin: cannot keep other programs from tracing it"));
    EXPECT_TRUE(calls.calls("open").empty()) << calls.calls("open").front();
    EXPECT_EQ(privileges.caps.permitted, 0u) << "privileges dropped";
    EXPECT_TRUE(privileges.noNewPrivs);
}

}  // namespace
}  // namespace port
