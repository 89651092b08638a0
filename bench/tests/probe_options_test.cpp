// SPDX-License-Identifier: MIT
// The probe's command line: what it accepts and what it refuses, with the reason.
#include "probe_options.h"

#include <gtest/gtest.h>

namespace {

// Feeds argument lists to parseProbeOptions and checks either the options it fills in or the error
// it gives. The result holds options only when the whole line is acceptable; otherwise error says
// why, so the tests assert options before reading them and print error when that fails. In this
// first case a program follows a double dash, and the last --measure belongs to that program: it
// is neither taken as an option nor refused for lacking a value.
TEST(ProbeOptions, TakesEveryOptionThenTheProgramAndItsArguments) {
    const auto parsed = bench::parseProbeOptions(
        {"--measure", "30",     "--warm-up",     "0.5",       "--timeout", "10",
         "--trace",   "/tmp/t", "--preload",     "/lib/x.so", "--env",     "A=1",
         "--env",     "B=x=y",  "--xserver-pid", "42",        "--log",     "/tmp/log",
         "--",        "quorin", "--measure"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const bench::ProbeOptions& o = *parsed.options;
    EXPECT_EQ(o.measureSeconds, 30);
    EXPECT_EQ(o.warmUpSeconds, 0.5);
    EXPECT_EQ(o.timeoutSeconds, 10);
    EXPECT_EQ(o.tracePath, "/tmp/t");
    EXPECT_EQ(o.preload, "/lib/x.so");
    // A repeated --env adds to the list in order, and a value may itself contain '=', as only the
    // name before the first one has to be there.
    EXPECT_EQ(o.environment, (std::vector<std::string>{"A=1", "B=x=y"}));
    EXPECT_EQ(o.xServerPid, 42);
    EXPECT_EQ(o.logPath, "/tmp/log");
    EXPECT_EQ(o.command, (std::vector<std::string>{"quorin", "--measure"}));
}

TEST(ProbeOptions, WatchingReadsTakesTheFileInsteadOfATrace) {
    const auto parsed =
        bench::parseProbeOptions({"--measure", "5", "--watch-reads", "/tmp/port", "p"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->watchedFile, "/tmp/port");
    EXPECT_TRUE(parsed.options->tracePath.empty());
}

// The options may come in any order, as the last case gives --pulses after its plan. An option
// left out keeps its default, so that case still has 10 pulses per width. Widths may be fractions,
// and a gap given as one number, 80, becomes both the minimum and the maximum. No --measure is
// needed here.
TEST(ProbeOptions, APulseRunTakesThePortFileAndItsPlan) {
    const struct {
        std::vector<std::string> arguments;
        std::vector<double> widthsMs;
        int perWidth;
        double gapMinMs;
        double gapMaxMs;
    } cases[] = {
        {{"--pulses", "/tmp/port", "p"}, {3, 6, 10, 20, 30}, 10, 150, 250},  // the defaults
        {{"--pulses", "/tmp/port", "--pulse-count", "20", "--pulse-widths", "2.5,40", "--pulse-gap",
          "100-300", "p"},
         {2.5, 40},
         20,
         100,
         300},
        {{"--pulse-widths", "7", "--pulse-gap", "80", "--pulses", "/tmp/port", "p"},
         {7},
         10,
         80,
         80},
    };
    for (const auto& c : cases) {
        const auto parsed = bench::parseProbeOptions(c.arguments);
        ASSERT_TRUE(parsed.options) << parsed.error;
        const bench::ProbeOptions& o = *parsed.options;
        EXPECT_EQ(o.pulseFile, "/tmp/port");
        EXPECT_EQ(o.pulsePlan.widthsMs, c.widthsMs);
        EXPECT_EQ(o.pulsePlan.perWidth, c.perWidth);
        EXPECT_EQ(o.pulsePlan.gapMinMs, c.gapMinMs);
        EXPECT_EQ(o.pulsePlan.gapMaxMs, c.gapMaxMs);
        EXPECT_EQ(o.command, (std::vector<std::string>{"p"}));
        EXPECT_FALSE(o.windowless);
    }
}

// If the flag took a value it would swallow --measure, and 5 would then be read as the program.
TEST(ProbeOptions, AWindowlessProgramIsAFlagWithoutAValue) {
    const auto parsed = bench::parseProbeOptions({"--no-window", "--measure", "5", "floor", "-x"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->windowless);
    EXPECT_EQ(parsed.options->measureSeconds, 5);
    EXPECT_EQ(parsed.options->command, (std::vector<std::string>{"floor", "-x"}));
}

// The first argument that is neither an option nor an option's value is the program, and what
// follows it, even -x, is left to the program.
TEST(ProbeOptions, TheProgramMayFollowTheOptionsWithoutADoubleDash) {
    const auto parsed = bench::parseProbeOptions({"--measure", "1", "quorin_reference", "-x"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->command, (std::vector<std::string>{"quorin_reference", "-x"}));
    EXPECT_EQ(parsed.options->warmUpSeconds, 1);  // the default
}

// The cases fall into three groups: values that do not parse, options that need another one, and
// options that exclude each other. A number must use up its whole text, so 1s and 3x are refused,
// and inf is refused although it can be read as a number. In a list of widths an empty item is an
// error even at the end, as in "3,6,". A gap needs both ends, a minimum above zero and no reversed
// order, so 250-150 fails.
TEST(ProbeOptions, RefusesWithTheReason) {
    const struct {
        std::vector<std::string> arguments;
        const char* errorPart;
    } cases[] = {
        {{}, "no program"},
        {{"--measure", "5"}, "no program"},
        {{"--measure"}, "needs a value"},
        {{"--measure", "-1", "p"}, "takes seconds"},
        {{"--warm-up", "1s", "p"}, "takes seconds"},
        {{"--timeout", "inf", "p"}, "takes seconds"},
        {{"--env", "NOVALUE", "p"}, "NAME=VALUE"},
        {{"--env", "=1", "p"}, "NAME=VALUE"},
        {{"--xserver-pid", "0", "p"}, "process id"},
        {{"--trace", "/tmp/t", "p"}, "needs a measuring window"},
        {{"--watch-reads", "/tmp/port", "p"}, "needs a measuring window"},
        {{"--measure", "1", "--watch-reads", "/tmp/port", "--trace", "/tmp/t", "p"}, "choose one"},
        {{"--frobnicate", "1", "p"}, "unknown option"},
        {{"--no-window", "p"}, "needs a measuring window"},
        {{"--pulses", "/tmp/port", "--measure", "5", "p"}, "run of its own"},
        {{"--pulses", "/tmp/port", "--no-window", "--measure", "5", "p"}, "run of its own"},
        {{"--pulse-count", "5", "p"}, "need --pulses"},
        {{"--pulse-gap", "100-200", "--measure", "5", "p"}, "need --pulses"},
        {{"--pulses", "/f", "--pulse-count", "0", "p"}, "number of pulses"},
        {{"--pulses", "/f", "--pulse-count", "3x", "p"}, "number of pulses"},
        {{"--pulses", "/f", "--pulse-widths", "", "p"}, "takes milliseconds"},
        {{"--pulses", "/f", "--pulse-widths", "3,,6", "p"}, "takes milliseconds"},
        {{"--pulses", "/f", "--pulse-widths", "3,6,", "p"}, "takes milliseconds"},
        {{"--pulses", "/f", "--pulse-widths", "0,6", "p"}, "takes milliseconds"},
        {{"--pulses", "/f", "--pulse-widths", "3ms", "p"}, "takes milliseconds"},
        {{"--pulses", "/f", "--pulse-gap", "250-150", "p"}, "MIN-MAX"},
        {{"--pulses", "/f", "--pulse-gap", "150-", "p"}, "MIN-MAX"},
        {{"--pulses", "/f", "--pulse-gap", "-150", "p"}, "MIN-MAX"},
        {{"--pulses", "/f", "--pulse-gap", "0-150", "p"}, "MIN-MAX"},
    };
    for (const auto& c : cases) {
        const auto parsed = bench::parseProbeOptions(c.arguments);
        EXPECT_FALSE(parsed.options) << c.errorPart;
        // Only a part of the message is compared, so its wording can change around that part.
        EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
    }
    // Asking for help works without naming a program, which would otherwise be an error.
    EXPECT_TRUE(bench::parseProbeOptions({"--help"}).help);
}

}  // namespace
