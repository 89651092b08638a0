// SPDX-License-Identifier: MIT
// The times of the check-state frames on a fake clock: at once after a quiet spell, then a frame
// after each frame that showed something, and nothing due once a frame showed nothing.
#include "winsys/frame_pacer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;
using winsys::FramePacer;

// Runs a script on one FramePacer and a fake clock, writing down what a presenter would see:
//   "5 A1"  at 5 ms box A's state becomes 1 (boxes A, B)
//   "5 |"   at 5 ms the presenter is awake and asks for the due frame; written as what the frame
//           showed ("[A1]", "[]" for an empty one) or "-" when none was due
// After each step, when the next frame is due: "@33", or "@-" when none is.
std::string run(const std::vector<std::string>& script) {
    milliseconds clock{0};
    std::string shown;
    FramePacer pacer([&] { return clock; },
                     [&](winsys::WindowHandle control, int check) {
                         if (!shown.empty()) shown += ' ';
                         shown += static_cast<char>('A' + control - 1) + std::to_string(check);
                     });
    std::ostringstream seen;
    for (const std::string& step : script) {
        std::istringstream words(step);
        long at = 0;
        std::string what;
        words >> at >> what;
        clock = milliseconds(at);
        if (&step != &script.front()) seen << ' ';
        if (what == "|") {
            shown.clear();
            if (pacer.runDue()) {
                seen << '[' << shown << ']';
            } else {
                seen << '-';
            }
        } else {
            pacer.changed(static_cast<winsys::WindowHandle>(what[0] - 'A' + 1), what[1] - '0');
            seen << what;
        }
        seen << '@';
        if (const auto next = pacer.nextFrame()) {
            seen << std::chrono::duration_cast<milliseconds>(*next).count();
        } else {
            seen << '-';
        }
    }
    return seen.str();
}

TEST(FramePacer, AFrameAtOnceAfterAQuietSpellThenOneAFrameUntilAFrameShowsNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"nothing is due before any change", {"0 |"}, "-@-"},
        {"a change after a quiet spell is due at once, the next frame one frame later",
         {"100 A1", "100 |", "133 |", "140 A0", "140 |"},
         "A1@100 [A1]@133 []@- A0@140 [A0]@173"},
        {"changes inside the period wait for its next frame, and an early wake shows nothing",
         {"0 A1", "0 |", "1 A0", "1 B1", "20 |", "33 |", "66 |"},
         "A1@0 [A1]@33 A0@33 B1@33 -@33 [A0 B1]@66 []@-"},
        {"a frame made late puts the next one a frame after it was made",
         {"0 A1", "0 |", "5 A0", "50 |", "60 |", "83 |"},
         "A1@0 [A1]@33 A0@33 [A0]@83 -@83 []@-"},
        {"a pulse inside the period is shown for a frame, then the current state",
         {"0 A1", "0 |", "10 A0", "12 A1", "33 |", "66 |", "99 |"},
         "A1@0 [A1]@33 A0@33 A1@33 [A0]@66 [A1]@99 []@-"},
        {"a change of the pass that made the leading frame waits for the next one",
         {"0 A1", "0 |", "0 B1", "0 |", "33 |"},
         "A1@0 [A1]@33 B1@33 -@33 [B1]@66"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.expected) << c.name;
}

TEST(FramePacer, AForgottenBoxLeavesAnEmptyFrameThatEndsThePeriod) {
    milliseconds clock{0};
    int shown = 0;
    FramePacer pacer([&] { return clock; }, [&](winsys::WindowHandle, int) { ++shown; });
    pacer.changed(1, 1);
    pacer.forget(1);
    EXPECT_TRUE(pacer.runDue());
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(pacer.nextFrame().has_value());
    clock = milliseconds(5);
    pacer.changed(2, 1);
    EXPECT_EQ(pacer.nextFrame(), milliseconds(5)) << "after the period ended, a change is at once";
}

}  // namespace
