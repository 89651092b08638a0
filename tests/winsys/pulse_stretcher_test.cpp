// SPDX-License-Identifier: MIT
// The frame rule for check states: a leading edge at once, every held state on screen, in order.
#include "winsys/pulse_stretcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using winsys::PulseStretcher;

// Runs a script on one PulseStretcher and writes down what a presenter would do:
//   "A1"  box A's state becomes 1 (boxes A, B); a leading edge is written "A1!"
//   "|"   the frame that is due; written as what it showed, e.g. "[A0 B1]", or "[]" (closed)
std::string run(const std::vector<std::string>& script) {
    PulseStretcher frames;
    std::string seen;
    for (const std::string& step : script) {
        if (!seen.empty()) seen += ' ';
        if (step == "|") {
            std::string shown;
            frames.frame([&](winsys::WindowHandle control, int check) {
                if (!shown.empty()) shown += ' ';
                shown += static_cast<char>('A' + control - 1) + std::to_string(check);
            });
            seen += '[' + shown + ']';
        } else {
            const auto control = static_cast<winsys::WindowHandle>(step[0] - 'A' + 1);
            seen += step;
            if (frames.changed(control, step[1] - '0')) seen += '!';
        }
    }
    return seen;
}

TEST(PulseStretcher, LeadingEdgeAtOnceLaterChangesByFrameAndEveryHeldStateShown) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"a change after a quiet spell starts a frame at once",
         {"A1", "|", "|", "A0"},
         "A1! [A1] [] A0!"},
        {"the boxes changed in one pass share the leading frame",
         {"A1", "B1", "|"},
         "A1! B1 [A1 B1]"},
        {"a change inside the period waits for its next frame",
         {"A1", "|", "A0", "|", "|"},
         "A1! [A1] A0 [A0] []"},
        {"a pulse inside a frame is shown for one frame, then the current state",
         {"A1", "|", "A0", "A1", "|", "|", "|"},
         "A1! [A1] A0 A1 [A0] [A1] []"},
        {"a pulse before the leading frame is stretched the same way",
         {"A1", "A0", "|", "|", "|"},
         "A1! A0 [A1] [A0] []"},
        {"a box that keeps changing alternates frame by frame",
         {"A1", "|", "A0", "A1", "A0", "A1", "|", "A0", "A1", "|", "A0", "|", "|"},
         "A1! [A1] A0 A1 A0 A1 [A0] A0 A1 [A1] A0 [A0] []"},
        {"a state left after its stretched frame still follows in order",
         {"A1", "|", "A0", "|", "A1", "A0", "|", "|"},
         "A1! [A1] A0 [A0] A1 A0 [A1] [A0]"},
        {"boxes are stretched each on its own",
         {"A1", "B0", "|", "A0", "A1", "B1", "|", "|"},
         "A1! B0 [A1 B0] A0 A1 B1 [A0 B1] [A1]"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.expected) << c.name;
}

TEST(PulseStretcher, AForgottenBoxIsNoLongerShownAndAnEmptyFrameClosesThePeriod) {
    PulseStretcher frames;
    EXPECT_TRUE(frames.changed(1, 1));
    frames.forget(1);
    int shown = 0;
    EXPECT_FALSE(frames.frame([&](winsys::WindowHandle, int) { ++shown; }));
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(frames.periodOpen());
    EXPECT_TRUE(frames.changed(2, 1)) << "after a closed period, a change starts a frame again";
}

}  // namespace
