// The table's judgement: combining measurements, ratios, targets and their verdicts.
#include "figures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using bench::Condition;
using Kind = bench::Condition::Kind;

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

TEST(Evaluate, ThePrivilegedStartIsJudgedAgainstQuorinInOneProcess) {
    const bench::Figure& cpu = figure("still.cpu_percent", "privileged");
    const std::string measured = "quorin.still.cpu_percent=2\nreference.still.cpu_percent=1\n";
    const bench::Row within =
        bench::evaluate(cpu, results(measured + "privileged.still.cpu_percent=2.9\n"));
    EXPECT_EQ(within.quorin, 2.9);
    EXPECT_EQ(within.reference, 2.0) << "the base is quorin, not the reference";
    EXPECT_EQ(within.verdict, bench::Verdict::Pass);
    EXPECT_EQ(
        bench::evaluate(cpu, results(measured + "privileged.still.cpu_percent=3.1\n")).verdict,
        bench::Verdict::Fail);
    EXPECT_EQ(bench::evaluate(cpu, results(measured)).verdict, bench::Verdict::Missing);

    const bench::Row rate = bench::evaluate(
        figure("timed.ticks_per_s", "privileged"),
        results("privileged.timed.ticks_per_s=499.5\nquorin.still.ticks_per_s=499.9\n"
                "privileged.still.ticks_per_s=1\n"));
    EXPECT_EQ(rate.quorin, 499.5) << "from the timed runs, not the others";
    EXPECT_EQ(rate.reference, 499.9) << "quorin's figure of the same name";
    EXPECT_EQ(rate.verdict, bench::Verdict::Pass);
}

TEST(FormatTable, OneMarkdownLinePerRow) {
    const bench::Row row = bench::evaluate(
        figure("alternating.cpu_percent"),
        results("quorin.alternating.cpu_percent=2\nreference.alternating.cpu_percent=5\n"));
    EXPECT_EQ(bench::formatTable({row}),
              "| Figure | quorin | reference | ratio | target | result |\n"
              "|---|--:|--:|--:|---|---|\n"
              "| CPU, every line changing every tick (% of one core) | 2.00 | 5.00 | 0.40 | "
              "≤ 3 and ratio ≤ 0.5 | pass |\n");
}

}  // namespace
