// SPDX-License-Identifier: MIT
// The benchmark table's figures, targets and verdicts.
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace bench {
namespace {

using Kind = Condition::Kind;

// Rounds to the given decimals; snprintf keeps the text within the buffer, cutting it at 63
// characters.
std::string number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Bounds print with as few decimals as they need: 495, 2.5, 0.5.
std::string bound(double value) {
    // The three fixed decimals guarantee a point, which stops the stripping of zeros: 10 becomes
    // "10.000", then "10.", then "10". Without the point the zero of 10 itself would go. A bound
    // finer than a thousandth would be rounded in the text.
    std::string text = number(value, 3);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// A missing value prints as a dash, so it can't be mistaken for a measured 0.
std::string cell(const std::optional<double>& value, int decimals) {
    return value ? number(*value, decimals) : "—";
}

// Information gives an empty cell, since a figure without a target has nothing to pass or fail.
const char* verdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Pass:
            return "pass";
        case Verdict::Fail:
            return "**FAIL**";
        case Verdict::Missing:
            return "not measured";
        case Verdict::Information:
            return "";
    }
    return "";
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The order of the rows here is the order of the list. The keys leave out the program: evaluate
// puts the subject, the base or "floor" in front, as in "quorin.still.ticks_per_s".
const std::vector<Figure>& benchmarkFigures() {
    static const std::vector<Figure> figures = [] {
        std::vector<Figure> rows;
        // Each pass adds the same four rows for one load, with keys such as
        // "still.interval_p99_ms" and "alternating.interval_p99_ms".
        for (const auto& [load, name] :
             {std::pair{"still", "lines still"}, std::pair{"alternating", "lines alternating"}}) {
            const std::string prefix = std::string(load) + ".";
            const std::string where = std::string(", ") + name;
            rows.push_back({"Ticks a second" + where,
                            prefix + "ticks_per_s",
                            Combine::Worst,
                            1,
                            1,
                            {{Kind::AtLeast, 495}}});
            // Here a value can miss on either side, as the range is 1.8 to 2.2. Of the runs 1.7
            // and 2.1, Worst picks 1.7: it is 0.1 outside, while 2.1 is 0.1 inside.
            rows.push_back({"Interval median (ms)" + where,
                            prefix + "interval_median_ms",
                            Combine::Worst,
                            1,
                            3,
                            {{Kind::Within, 2.0, 0.2}}});
            rows.push_back({"Interval 99th percentile (ms)" + where,
                            prefix + "interval_p99_ms",
                            Combine::Worst,
                            1,
                            3,
                            {{Kind::AtMost, 2.5}}});
            rows.push_back({"Interval largest (ms)" + where,
                            prefix + "interval_max_ms",
                            Combine::Worst,
                            1,
                            3,
                            {{Kind::AtMost, 10}}});
        }
        // The only condition is relative, so this row can't be judged without a reference value.
        // The closing true also asks for the ratio to the floor, which is shown but not judged.
        rows.push_back({"CPU, lines still (% of one core)",
                        "still.cpu_percent",
                        Combine::Mean,
                        1,
                        2,
                        {{Kind::RatioAtMost, 1.1}},
                        "quorin",
                        "reference",
                        {},
                        true});
        // Both conditions must hold: 2.8 against a reference of 5 meets the first, but its ratio
        // of 0.56 misses the second, so the row fails.
        rows.push_back({"CPU, every line changing every tick (% of one core)",
                        "alternating.cpu_percent",
                        Combine::Mean,
                        1,
                        2,
                        {{Kind::AtMost, 3}, {Kind::RatioAtMost, 0.5}},
                        "quorin",
                        "reference",
                        {},
                        true});
        // An empty target makes the row information only: values and ratio are printed, with no
        // verdict.
        rows.push_back({"X server CPU, lines alternating (% of one core)",
                        "alternating.xserver_cpu_percent",
                        Combine::Mean,
                        1,
                        2,
                        {}});
        rows.push_back({"Reads that changed the lines, alternating (%)",
                        "alternating.changed_percent",
                        Combine::Min,
                        1,
                        1,
                        {}});
        // The scale turns KiB into MiB, so 51200 prints as 50.0. It applies to both sides of the
        // ratio, which therefore stays the same.
        rows.push_back({"Peak memory, VmHWM (MiB)",
                        "memory.peak_rss_kib",
                        Combine::Max,
                        1.0 / 1024,
                        1,
                        {{Kind::RatioAtMost, 1.1}}});
        rows.push_back({"Start-up, exec to window mapped (ms, median)",
                        "startup_ms",
                        Combine::Median,
                        1,
                        1,
                        {{Kind::RatioAtMost, 1.2}}});
        // Pin 10 pulsed high for a few milliseconds at a time, the box's indicator watched on
        // screen: a pulse drawn for less than a frame of a 60 Hz display is as good as lost.
        rows.push_back({"Pin 10 pulses of 3 to 30 ms drawn at all",
                        "pin10.pulses_drawn",
                        Combine::Min,
                        1,
                        0,
                        {{Kind::All, 0}},
                        "quorin",
                        "reference",
                        {},
                        false,
                        "pin10.pulses"});
        // The 0 is only a placeholder: evaluate replaces it with the largest value under
        // "pin10.pulses". Min makes the poorest run decide, so with 60 pulses a single run that
        // held 59 fails the row.
        rows.push_back({"Pin 10 pulses drawn for ≥ 16 ms",
                        "pin10.pulses_held",
                        Combine::Min,
                        1,
                        0,
                        {{Kind::All, 0}},
                        "quorin",
                        "reference",
                        {},
                        false,
                        "pin10.pulses"});
        // With no pulse drawn there is no latency to report. The presence of "pin10.pulses" then
        // shows that the test did run, so evaluate prints "none drawn" and fails the row instead
        // of calling it not measured.
        rows.push_back({"Pin 10 rise to screen, median of the drawn pulses (ms)",
                        "pin10.pulse_latency_median_ms",
                        Combine::Worst,
                        1,
                        2,
                        {{Kind::AtMost, 5}},
                        "quorin",
                        "reference",
                        {},
                        false,
                        {},
                        "pin10.pulses",
                        "none drawn"});
        rows.push_back({"Pin 10 rise to screen, largest (ms)",
                        "pin10.pulse_latency_max_ms",
                        Combine::Worst,
                        1,
                        2,
                        {{Kind::AtMost, 40}},
                        "quorin",
                        "reference",
                        {},
                        false,
                        {},
                        "pin10.pulses",
                        "none drawn"});
        // A stall of the sampling itself hides what was on screen meanwhile.
        rows.push_back({"Pin 10 pulses: largest gap between pixel samples (ms)",
                        "pin10.pixel_sample_gap_max_ms",
                        Combine::Max,
                        1,
                        1,
                        {}});
        // The same quorin started set-user-id root by another user, reading the port through
        // its port reader process, against quorin in one process. Its reads are timed from
        // outside in runs of their own ("timed"), since the watch costs the reader CPU.
        rows.push_back({"Privileged start (port reader process): ticks a second, lines still",
                        "timed.ticks_per_s",
                        Combine::Worst,
                        1,
                        1,
                        {{Kind::AtLeast, 495}},
                        "privileged",
                        "quorin",
                        "still.ticks_per_s"});
        // The base key differs from the figure's own key because the privileged program is timed
        // in its "timed" runs and plain quorin in its "still" runs. The floor value is looked up
        // by the base key as well.
        rows.push_back({"Privileged start: interval 99th percentile (ms), lines still",
                        "timed.interval_p99_ms",
                        Combine::Worst,
                        1,
                        3,
                        {{Kind::AtMost, 2.5}},
                        "privileged",
                        "quorin",
                        "still.interval_p99_ms"});
        // No base key is given, so both programs are read under "still.cpu_percent", and plain
        // quorin takes the place of the reference in the ratio.
        rows.push_back({"Privileged start: CPU of both processes, lines still (% of one core)",
                        "still.cpu_percent",
                        Combine::Mean,
                        1,
                        2,
                        {{Kind::RatioAtMost, 1.5}},
                        "privileged",
                        "quorin",
                        {},
                        true});
        // Below is strict, so exactly 1000 fails. Only takes the last value stored under the key.
        rows.push_back({"One tick, port read excluded (ns)",
                        "tick_ns",
                        Combine::Only,
                        1,
                        1,
                        {{Kind::Below, 1000}}});
        rows.push_back({"One tick and the loop finding the due timer (ns)",
                        "timer_tick_ns",
                        Combine::Only,
                        1,
                        1,
                        {}});
        return rows;
    }();
    return figures;
}

namespace {

// How far a value misses the condition (the larger, the worse; below zero: it holds with room).
double shortfall(const Condition& condition, double value) {
    // The result is in the unit of the value: against at least 495, a rate of 490 gives 5 and 500
    // gives -5. For RatioAtMost the value is not itself a ratio, but subtracting a constant still
    // ranks the largest as the worst, which is all the comparison in combined needs.
    switch (condition.kind) {
        case Kind::AtLeast:
        case Kind::All:
            return condition.bound - value;
        case Kind::AtMost:
        case Kind::Below:
        case Kind::RatioAtMost:
            return value - condition.bound;
        case Kind::Within:
            // The distance counts the same on both sides: for 2.0 ± 0.2, 2.3 gives 0.1 and 1.95
            // gives -0.15.
            return std::abs(value - condition.bound) - condition.tolerance;
    }
    return 0;
}

}  // namespace

// Reduces the values stored under one full name, program included, to a single one. A name that is
// unknown or has an empty list gives no value, so the cases below can count on at least one
// element.
std::optional<double> combined(const Results& results, const std::string& name, Combine combine,
                               const Condition* worstAgainst) {
    const auto found = results.find(name);
    if (found == results.end() || found->second.empty()) return std::nullopt;
    // A copy, because the median sorts it and the results must keep their order: Only depends on
    // which value came last.
    std::vector<double> values = found->second;
    switch (combine) {
        case Combine::Only:
            return values.back();
        case Combine::Max:
            return *std::max_element(values.begin(), values.end());
        case Combine::Min:
            return *std::min_element(values.begin(), values.end());
        case Combine::Mean:
            return std::accumulate(values.begin(), values.end(), 0.0) /
                   static_cast<double>(values.size());
        case Combine::Worst:
            // Without a condition there is no telling whether high or low is bad, so Worst gives
            // no value for a figure without a target.
            if (worstAgainst == nullptr) return std::nullopt;
            // Picks the value with the greatest shortfall: the lowest for AtLeast, the highest for
            // AtMost. The values are compared before evaluate scales them, which suits the bounds
            // because the figures using Worst have a scale of 1.
            return *std::max_element(values.begin(), values.end(), [&](double a, double b) {
                return shortfall(*worstAgainst, a) < shortfall(*worstAgainst, b);
            });
        case Combine::Median: {
            std::sort(values.begin(), values.end());
            // Five values take index 2; four take the mean of indexes 1 and 2. For an odd count
            // middle - 1 is never read, so a single value works too.
            const std::size_t middle = values.size() / 2;
            return values.size() % 2 == 1 ? values[middle]
                                          : (values[middle - 1] + values[middle]) / 2;
        }
    }
    return std::nullopt;
}

// Tests one condition on a value already combined and scaled. The parameter quorin holds the
// figure's subject, which is the privileged program in some rows.
bool holds(const Condition& condition, double quorin, std::optional<double> ratio) {
    switch (condition.kind) {
        case Kind::AtLeast:
        case Kind::All:
            return quorin >= condition.bound;
        case Kind::AtMost:
            return quorin <= condition.bound;
        case Kind::Below:
            return quorin < condition.bound;
        case Kind::Within:
            // Both ends of the range count as holding.
            return quorin >= condition.bound - condition.tolerance &&
                   quorin <= condition.bound + condition.tolerance;
        case Kind::RatioAtMost:
            // A missing ratio counts as not holding; evaluate catches that case earlier and
            // reports it as not measured.
            return ratio && *ratio <= condition.bound;
    }
    return false;
}

// Several conditions are joined in their order, as in "≤ 3 and ratio ≤ 0.5"; an empty target gives
// an empty text. All prints no number, because evaluate puts the count in the row's label.
std::string describeTarget(const std::vector<Condition>& target) {
    std::string text;
    for (const Condition& condition : target) {
        if (!text.empty()) text += " and ";
        switch (condition.kind) {
            case Kind::AtLeast:
                text += "≥ " + bound(condition.bound);
                break;
            case Kind::AtMost:
                text += "≤ " + bound(condition.bound);
                break;
            case Kind::Below:
                text += "< " + bound(condition.bound);
                break;
            case Kind::Within:
                text += bound(condition.bound) + " ± " + bound(condition.tolerance);
                break;
            case Kind::RatioAtMost:
                text += "ratio ≤ " + bound(condition.bound);
                break;
            case Kind::All:
                text += "all";
                break;
        }
    }
    return text;
}

Row evaluate(const Figure& figure, const Results& results) {
    // A count's bound is the whole it is out of, which the run measured.
    std::vector<Condition> target = figure.target;
    std::optional<double> whole;
    if (!figure.ofKey.empty()) {
        whole = combined(results, figure.subject + "." + figure.ofKey, Combine::Max);
        for (Condition& condition : target) {
            // Changes the copy, not the shared list of figures. If the count is missing the bound
            // becomes 0, which any count would meet, so the check further down returns Missing
            // before the conditions are tried.
            if (condition.kind == Kind::All) condition.bound = whole.value_or(0);
        }
    }
    // Information is the starting verdict and stays only when the target is empty; the later paths
    // overwrite it.
    Row row{figure.label,   {}, {}, {}, describeTarget(target), Verdict::Information,
            figure.decimals};
    if (whole) row.label += " (of " + number(*whole, 0) + ")";
    const auto scaled = [&](const std::string& program,
                            const std::string& key) -> std::optional<double> {
        // Worst is ranked by the first condition alone, so in a figure with several the order of
        // the target matters.
        const std::optional<double> value = combined(results, program + "." + key, figure.combine,
                                                     target.empty() ? nullptr : &target.front());
        if (!value) return std::nullopt;
        return *value * figure.scale;
    };
    // An empty base key means that subject and base were measured under the same key.
    const std::string& baseKey = figure.baseKey.empty() ? figure.key : figure.baseKey;
    row.quorin = scaled(figure.subject, figure.key);
    row.reference = scaled(figure.base, baseKey);
    row.floor = scaled("floor", baseKey);
    // A missing or zero reference leaves the ratio empty, which avoids dividing by zero and makes
    // a figure that needs the ratio come out as Missing.
    if (row.quorin && row.reference && *row.reference != 0) {
        row.ratio = *row.quorin / *row.reference;
    }
    if (figure.floorRatio && row.quorin && row.floor && *row.floor != 0) {
        row.floorRatio = *row.quorin / *row.floor;
    }
    // Returns only after the ratios are filled in, so rows without a target still show them.
    if (target.empty()) return row;

    // Must come before the Missing check, which would also catch an absent value: a test that ran
    // and produced nothing is a failure, not a gap in the measurements.
    if (!row.quorin && !figure.ranKey.empty() &&
        results.count(figure.subject + "." + figure.ranKey) != 0) {
        row.absentText = figure.absentText;
        row.verdict = Verdict::Fail;
        return row;
    }
    const bool needsRatio = std::any_of(target.begin(), target.end(), [](const Condition& c) {
        return c.kind == Kind::RatioAtMost;
    });
    // Anything a condition depends on must be there before a pass or fail is given: the value
    // itself, the ratio if a condition uses it, and the whole for a count.
    if (!row.quorin || (needsRatio && !row.ratio) || (!figure.ofKey.empty() && !whole)) {
        row.verdict = Verdict::Missing;
        return row;
    }
    // One failed condition is enough to fail the row. The target can't be empty here, so all_of
    // never passes for want of conditions.
    const bool all = std::all_of(target.begin(), target.end(), [&](const Condition& c) {
        return holds(c, *row.quorin, row.ratio);
    });
    row.verdict = all ? Verdict::Pass : Verdict::Fail;
    return row;
}

std::string formatTable(const std::vector<Row>& rows) {
    // Each row below must add exactly these eight cells in this order, or its values land under
    // the wrong headings. The colons align the number columns to the right.
    std::string table =
        "| Figure | quorin | reference | floor | ratio | ratio to floor | target | result |\n"
        "|---|--:|--:|--:|--:|--:|---|---|\n";
    for (const Row& row : rows) {
        // The absent text stands in only when there is no value; with neither, cell() supplies the
        // dash.
        const std::string quorin =
            row.quorin || row.absentText.empty() ? cell(row.quorin, row.decimals) : row.absentText;
        // Both ratios print with two decimals whatever the figure's own setting, so a figure shown
        // in whole numbers keeps a readable ratio.
        table += "| " + row.label + " | " + quorin + " | " + cell(row.reference, row.decimals) +
                 " | " + cell(row.floor, row.decimals) + " | " + cell(row.ratio, 2) + " | " +
                 cell(row.floorRatio, 2) + " | " + row.target + " | " + verdictText(row.verdict) +
                 " |\n";
    }
    return table;
}

}  // namespace bench
