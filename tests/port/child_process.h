// SPDX-License-Identifier: MIT
// Runs a test body in a forked child, so what it does to the process (dropping privileges) stays
// there, and brings back its verdict.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace port::testing {

struct ChildVerdict {
    bool finished = false;  // false: the child died of a signal (a fault) or exited oddly
    std::string text;       // what the body returned: "" passes, "SKIP: why" skips, else a fault
};

// `body` must not return to gtest: the child leaves through _exit once the verdict is sent.
ChildVerdict runInChild(const std::function<std::string()>& body);

// /proc/self/status as name -> value ("CapEff" -> "0000000000000000").
std::map<std::string, std::string> processStatus();

}  // namespace port::testing

// Passes, skips or fails the calling test on a child's verdict.
#define EXPECT_CHILD_PASSES(verdict)                                            \
    do {                                                                        \
        const ::port::testing::ChildVerdict v_ = (verdict);                     \
        ASSERT_TRUE(v_.finished) << "the child did not finish: " << v_.text;    \
        if (v_.text.rfind("SKIP: ", 0) == 0) GTEST_SKIP() << v_.text.substr(6); \
        EXPECT_EQ(v_.text, "");                                                 \
    } while (false)
