// SPDX-License-Identifier: MIT
// The table's judgement: combining measurements, ratios, targets and their verdicts.
#include "figures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using bench::Condition;
using Kind = bench::Condition::Kind;

// Checks how measurements become figures, verdicts and Markdown. The Evaluate and FormatTable
// tests use the real list of figures: they parse NAME=VALUE text with results(), pick a figure
// here by key and subject, and read the Row that evaluate returns, which two tests pass on to
// formatTable. The key alone is not enough, since still.cpu_percent exists for both quorin and
// privileged. A key that is not listed throws, so the test that asked for it fails with the name
// in the message.
const bench::Figure& figure(const std::string& key, const std::string& subject = "quorin") {
    for (const bench::Figure& f : bench::benchmarkFigures()) {
        if (f.key == key && f.subject == subject) return f;
    }
    throw std::runtime_error("no figure " + key + " of " + subject);
}

bench::Results results(const std::string& text) {
    std::istringstream stream(text);
    return bench::parseResults(stream);
}

// The lines are skipped for different reasons: platform=xcb has no number after the sign, =5 has
// no name, and in "1.5 %" the number ends before the line does, so the value is refused whole
// rather than cut to 1.5.
TEST(ParseResults, KeepsEveryNumberPerNameInOrderAndSkipsTheRest) {
    const bench::Results parsed = results(
        "# a comment\n"
        "quorin.startup_ms=81.5\n"
        "platform=xcb\n"
        "\n"
        "no equals sign\n"
        "=5\n"
        "quorin.startup_ms=79\n"
        "quorin.cpu_percent=1.5 %\n"
        "quorin.startup_ms=80.25\n");
    EXPECT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed.at("quorin.startup_ms"), (std::vector<double>{81.5, 79, 80.25}));
}

// Sorted, a is 1, 3, 5 with 3 in the middle; b is 1, 2, 3, 4, so its median is that of the middle
// pair, (2 + 3) / 2 = 2.5. Only takes the last number in file order, 3 for a. A name without
// measurements gives no value instead of zero.
TEST(Combined, MedianMeanMaxMinOrTheLastMeasurement) {
    const bench::Results r = results("a=5\na=1\na=3\nb=4\nb=1\nb=3\nb=2\n");
    EXPECT_EQ(bench::combined(r, "a", bench::Combine::Median), 3);
    EXPECT_EQ(bench::combined(r, "b", bench::Combine::Median), 2.5);
    EXPECT_EQ(bench::combined(r, "b", bench::Combine::Mean), 2.5);
    EXPECT_EQ(bench::combined(r, "a", bench::Combine::Max), 5);
    EXPECT_EQ(bench::combined(r, "a", bench::Combine::Min), 1);
    EXPECT_EQ(bench::combined(r, "a", bench::Combine::Only), 3);
    EXPECT_FALSE(bench::combined(r, "c", bench::Combine::Median));
}

TEST(Combined, WorstIsTheMeasurementFarthestOnTheWrongSideOfTheCondition) {
    const bench::Results r = results("v=1.95\nv=2.25\nv=1.85\nv=2.1\n");
    const struct {
        Condition condition;
        double expected;
    } cases[] = {
        {{Kind::AtLeast, 2}, 1.85},
        {{Kind::AtMost, 2}, 2.25},
        {{Kind::Within, 2.0, 0.2}, 2.25},  // 0.05 outside, where 1.85 is 0.05 inside
        {{Kind::Within, 2.2, 0.1}, 1.85},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bench::combined(r, "v", bench::Combine::Worst, &c.condition), c.expected)
            << bench::describeTarget({c.condition});
    }
    EXPECT_FALSE(bench::combined(r, "v", bench::Combine::Worst));  // no condition to judge by
}

TEST(Holds, EachKindOfConditionAtItsBoundary) {
    const struct {
        Condition condition;
        double quorin;
        std::optional<double> ratio;
        bool expected;
    } cases[] = {
        {{Kind::AtLeast, 495}, 495, {}, true},
        {{Kind::AtLeast, 495}, 494.9, {}, false},
        {{Kind::AtMost, 2.5}, 2.5, {}, true},
        {{Kind::AtMost, 2.5}, 2.51, {}, false},
        {{Kind::Below, 1000}, 999.9, {}, true},
        {{Kind::Below, 1000}, 1000, {}, false},
        {{Kind::Within, 2.0, 0.2}, 1.8, {}, true},
        {{Kind::Within, 2.0, 0.2}, 2.2, {}, true},
        {{Kind::Within, 2.0, 0.2}, 1.79, {}, false},
        {{Kind::Within, 2.0, 0.2}, 2.21, {}, false},
        {{Kind::RatioAtMost, 1.1}, 99, 1.1, true},
        {{Kind::RatioAtMost, 1.1}, 1, 1.11, false},
        {{Kind::RatioAtMost, 1.1}, 1, std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bench::holds(c.condition, c.quorin, c.ratio), c.expected)
            << bench::describeTarget({c.condition}) << " with " << c.quorin;
    }
}

// Meeting one condition is not enough: 2 against 3 is under the bound of 3 but its ratio is over
// 0.5, while 3.5 against 10 has a ratio of 0.35 but is over the bound. With either side unmeasured
// there is no ratio to judge, and the verdict is Missing rather than Fail.
TEST(Evaluate, BusyCpuNeedsBothTheBoundAndTheRatio) {
    const bench::Figure& busy = figure("alternating.cpu_percent");
    const struct {
        const char* text;
        bench::Verdict expected;
    } cases[] = {
        {"quorin.alternating.cpu_percent=2\nreference.alternating.cpu_percent=5\n",
         bench::Verdict::Pass},
        {"quorin.alternating.cpu_percent=2\nreference.alternating.cpu_percent=3\n",
         bench::Verdict::Fail},  // ratio 0.67
        {"quorin.alternating.cpu_percent=3.5\nreference.alternating.cpu_percent=10\n",
         bench::Verdict::Fail},  // over 3 %
        {"quorin.alternating.cpu_percent=2\n", bench::Verdict::Missing},
        {"reference.alternating.cpu_percent=2\n", bench::Verdict::Missing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bench::evaluate(busy, results(c.text)).verdict, c.expected) << c.text;
    }
}

// The larger run, 45056 KiB, divided by 1024 gives 44 MiB, and the reference's single run gives
// 40. The ratio is 44 / 40 = 1.1, and exactly that still passes.
TEST(Evaluate, PeakMemoryIsTheLargestOfTheRunsInMebibytes) {
    const bench::Row row = bench::evaluate(
        figure("memory.peak_rss_kib"),
        results("quorin.memory.peak_rss_kib=40960\nquorin.memory.peak_rss_kib=45056\n"
                "reference.memory.peak_rss_kib=40960\n"));
    EXPECT_EQ(row.quorin, 44.0);
    EXPECT_EQ(row.reference, 40.0);
    EXPECT_EQ(row.ratio, 1.1);
    EXPECT_EQ(row.verdict, bench::Verdict::Pass);
}

// A missing reference leaves the ratio empty without making the verdict Missing, because the
// target of tick_ns does not need it. A figure shown for information still gets its ratio, here 1
// / 4.
TEST(Evaluate, AnAbsoluteTargetNeedsNoReferenceAndInformationNeedsNoTarget) {
    const bench::Row tick = bench::evaluate(figure("tick_ns"), results("quorin.tick_ns=70\n"));
    EXPECT_EQ(tick.verdict, bench::Verdict::Pass);
    EXPECT_FALSE(tick.ratio);

    const bench::Row server =
        bench::evaluate(figure("alternating.xserver_cpu_percent"),
                        results("quorin.alternating.xserver_cpu_percent=1\n"
                                "reference.alternating.xserver_cpu_percent=4\n"));
    EXPECT_EQ(server.verdict, bench::Verdict::Information);
    EXPECT_EQ(server.ratio, 0.25);
}

// The reference's figure of 1 is there to expose a wrong base. With quorin at 2, a measured 2.9 is
// a ratio of 1.45 and 3.1 one of 1.55, and the verdict turns from Pass to Fail between them.
TEST(Evaluate, ThePrivilegedStartIsJudgedAgainstQuorinInOneProcess) {
    const bench::Figure& cpu = figure("still.cpu_percent", "privileged");
    const std::string measured = "quorin.still.cpu_percent=2\nreference.still.cpu_percent=1\n";
    const bench::Row within =
        bench::evaluate(cpu, results(measured + "privileged.still.cpu_percent=2.9\n"));
    // Row::quorin holds the figure of whichever subject is judged, here the privileged run's, and
    // Row::reference holds that of its base.
    EXPECT_EQ(within.quorin, 2.9);
    EXPECT_EQ(within.reference, 2.0) << "the base is quorin, not the reference";
    EXPECT_EQ(within.verdict, bench::Verdict::Pass);
    EXPECT_EQ(
        bench::evaluate(cpu, results(measured + "privileged.still.cpu_percent=3.1\n")).verdict,
        bench::Verdict::Fail);
    EXPECT_EQ(bench::evaluate(cpu, results(measured)).verdict, bench::Verdict::Missing);

    // The subject is read under timed.ticks_per_s and its base under still.ticks_per_s. The 1
    // given for the privileged still run is a decoy that must not be picked up.
    const bench::Row rate = bench::evaluate(
        figure("timed.ticks_per_s", "privileged"),
        results("privileged.timed.ticks_per_s=499.5\nquorin.still.ticks_per_s=499.9\n"
                "privileged.still.ticks_per_s=1\n"));
    EXPECT_EQ(rate.quorin, 499.5) << "from the timed runs, not the others";
    EXPECT_EQ(rate.reference, 499.9) << "quorin's figure of the same name";
    EXPECT_EQ(rate.verdict, bench::Verdict::Pass);
}

// The ratio is the subject's figure over the floor's: 0.9 / 0.6 = 1.5 for quorin, 1.2 / 0.6 = 2
// for privileged. A floor of zero is still shown as a figure but yields no ratio. With two rounds
// the floor is (0.4 + 0.8) / 2, about 0.6, and 1.5 over it is 2.5.
TEST(Evaluate, CpuFiguresAlsoShowTheirRatioToTheFloorWhichJudgesNothing) {
    const struct {
        const char* key;
        const char* subject;
        const char* text;
        std::optional<double> floor;
        std::optional<double> floorRatio;
        bench::Verdict expected;
    } cases[] = {
        {"still.cpu_percent", "quorin",
         "quorin.still.cpu_percent=0.9\nreference.still.cpu_percent=1\n"
         "floor.still.cpu_percent=0.6\n",
         0.6, 1.5, bench::Verdict::Pass},
        {"still.cpu_percent", "quorin",
         "quorin.still.cpu_percent=0.9\nreference.still.cpu_percent=1\n", std::nullopt,
         std::nullopt, bench::Verdict::Pass},  // no floor run: the row is judged as before
        {"still.cpu_percent", "quorin",
         "quorin.still.cpu_percent=0.9\nreference.still.cpu_percent=1\n"
         "floor.still.cpu_percent=0\n",
         0.0, std::nullopt, bench::Verdict::Pass},  // no ratio to nothing
        {"still.cpu_percent", "privileged",
         "privileged.still.cpu_percent=1.2\nquorin.still.cpu_percent=1\n"
         "floor.still.cpu_percent=0.6\n",
         0.6, 2.0, bench::Verdict::Pass},
        {"alternating.cpu_percent", "quorin",
         "quorin.alternating.cpu_percent=1.5\nreference.alternating.cpu_percent=10\n"
         "floor.alternating.cpu_percent=0.4\nfloor.alternating.cpu_percent=0.8\n",
         0.6000000000000001, 2.5, bench::Verdict::Pass},  // the mean of the floor's rounds
        // The floor's figure is shown where it has one, its ratio only for CPU.
        {"still.ticks_per_s", "quorin",
         "quorin.still.ticks_per_s=499\nreference.still.ticks_per_s=499\n"
         "floor.still.ticks_per_s=500\n",
         500.0, std::nullopt, bench::Verdict::Pass},
        // The privileged start's timed runs stand beside the floor's ordinary ones.
        {"timed.ticks_per_s", "privileged",
         "privileged.timed.ticks_per_s=499\nquorin.still.ticks_per_s=499\n"
         "floor.still.ticks_per_s=500\nfloor.timed.ticks_per_s=1\n",
         500.0, std::nullopt, bench::Verdict::Pass},
    };
    for (const auto& c : cases) {
        const bench::Row row = bench::evaluate(figure(c.key, c.subject), results(c.text));
        // Compared exactly, which is why the mean of 0.4 and 0.8 is expected as
        // 0.6000000000000001, the double that the addition and halving give.
        EXPECT_EQ(row.floor, c.floor) << c.text;
        // ASSERT ends the test on a mismatch, so the dereference below cannot meet an empty ratio.
        ASSERT_EQ(row.floorRatio.has_value(), c.floorRatio.has_value()) << c.text;
        if (c.floorRatio) {
            EXPECT_DOUBLE_EQ(*row.floorRatio, *c.floorRatio) << c.text;
        }
        EXPECT_EQ(row.verdict, c.expected) << c.text;
    }
}

// The whole comes from the subject's own pulses count. Without it the label gets no "(of N)" and
// the verdict is Missing, even when a count of 3 was measured or the reference has a whole of its
// own. For a latency that count tells two empty cells apart: with it the figure fails and shows
// "none drawn", without it the figure is Missing and shows a dash. The latency bound of 40 is
// inclusive.
TEST(Evaluate, PulsesCountOutOfTheWholeAndLatencyFailsWhenNoneWasDrawn) {
    const struct {
        const char* key;
        const char* text;
        std::optional<double> quorin;
        std::string label;  // what the label ends with
        std::string quorinCell;
        bench::Verdict expected;
    } cases[] = {
        {"pin10.pulses_drawn", "quorin.pin10.pulses=50\nquorin.pin10.pulses_drawn=50\n", 50.0,
         "(of 50)", "50", bench::Verdict::Pass},
        {"pin10.pulses_drawn", "quorin.pin10.pulses=50\nquorin.pin10.pulses_drawn=49\n", 49.0,
         "(of 50)", "49", bench::Verdict::Fail},
        {"pin10.pulses_held", "quorin.pin10.pulses=100\nquorin.pin10.pulses_held=0\n", 0.0,
         "(of 100)", "0", bench::Verdict::Fail},
        {"pin10.pulses_held", "quorin.pin10.pulses_held=3\n", 3.0, "16 ms", "3",
         bench::Verdict::Missing},  // out of an unknown whole
        {"pin10.pulses_drawn", "reference.pin10.pulses=50\n", std::nullopt, "drawn at all", "—",
         bench::Verdict::Missing},
        {"pin10.pulse_latency_max_ms",
         "quorin.pin10.pulses=50\nquorin.pin10.pulse_latency_max_ms=40\n", 40.0, "(ms)", "40.00",
         bench::Verdict::Pass},
        {"pin10.pulse_latency_max_ms",
         "quorin.pin10.pulses=50\nquorin.pin10.pulse_latency_max_ms=40.1\n", 40.1, "(ms)", "40.10",
         bench::Verdict::Fail},
        {"pin10.pulse_latency_median_ms", "quorin.pin10.pulses=50\nquorin.pin10.pulses_drawn=0\n",
         std::nullopt, "(ms)", "none drawn", bench::Verdict::Fail},
        {"pin10.pulse_latency_median_ms", "quorin.still.cpu_percent=1\n", std::nullopt, "(ms)", "—",
         bench::Verdict::Missing},  // no pulse run at all
    };
    for (const auto& c : cases) {
        const bench::Row row = bench::evaluate(figure(c.key), results(c.text));
        EXPECT_EQ(row.quorin, c.quorin) << c.key << " with " << c.text;
        EXPECT_TRUE(row.label.ends_with(c.label)) << row.label;
        EXPECT_EQ(row.verdict, c.expected) << c.key << " with " << c.text;
        const std::string line = bench::formatTable({row});
        // The bars and spaces on both sides make the search match a whole cell, so a 0 is not
        // found inside 50.
        EXPECT_NE(line.find("| " + c.quorinCell + " |"), std::string::npos) << line;
    }
}

// The ratios are 2 / 5 = 0.40 and, to the floor, 2 / 0.5 = 4.00. Counts print without decimals but
// their ratio keeps two, and a count of zero is a value, not an absence. The text is compared
// whole, so a changed label, target or column needs the same change here.
TEST(FormatTable, OneMarkdownLinePerRow) {
    const bench::Row cpu = bench::evaluate(
        figure("alternating.cpu_percent"),
        results("quorin.alternating.cpu_percent=2\nreference.alternating.cpu_percent=5\n"
                "floor.alternating.cpu_percent=0.5\n"));
    const bench::Row pulses =
        bench::evaluate(figure("pin10.pulses_drawn"),
                        results("quorin.pin10.pulses=50\nquorin.pin10.pulses_drawn=0\n"
                                "reference.pin10.pulses=50\nreference.pin10.pulses_drawn=50\n"));
    EXPECT_EQ(bench::formatTable({cpu, pulses}),
              "| Figure | quorin | reference | floor | ratio | ratio to floor | target | result |\n"
              "|---|--:|--:|--:|--:|--:|---|---|\n"
              "| CPU, every line changing every tick (% of one core) | 2.00 | 5.00 | 0.50 | 0.40 | "
              "4.00 | ≤ 3 and ratio ≤ 0.5 | pass |\n"
              "| Pin 10 pulses of 3 to 30 ms drawn at all (of 50) | 0 | 50 | — | 0.00 | — | all | "
              "**FAIL** |\n");
}

}  // namespace
