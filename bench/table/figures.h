// SPDX-License-Identifier: MIT
// The rows of the benchmark table: each figure, how its measurements combine, and its target.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "results_file.h"

namespace bench {

// One condition of a target, on quorin's figure or on its ratio to the reference's.
struct Condition {
    // All: at least the count the figure is out of (Figure::ofKey), which evaluate makes the bound.
    enum class Kind { AtLeast, AtMost, Below, Within, RatioAtMost, All };
    Kind kind;
    double bound;
    double tolerance = 0;  // Within only: bound ± tolerance
};

// How several measurements of one figure make the figure: the last one, their median, mean or
// largest, or the one that fares worst against the figure's first (absolute) condition.
enum class Combine { Only, Median, Mean, Max, Min, Worst };

struct Figure {
    std::string label;
    std::string key;  // results name after "quorin." or "reference."
    Combine combine;
    double scale = 1;  // from the measured unit to the shown one
    int decimals = 2;
    std::vector<Condition> target;  // empty: shown for information
    // The runs whose figures fill the quorin and the reference column, and make the ratio:
    // quorin against the reference, or a variant of quorin against quorin itself. The floor
    // column is always the bare loop's ("floor"), under the base's results name.
    std::string subject = "quorin";
    std::string base = "reference";
    std::string baseKey = {};  // the base's results name, where it differs from `key`
    // Also shown as a ratio to the floor's figure (a CPU figure against the bare loop's).
    bool floorRatio = false;
    // A count out of another: the results name of the whole, which the label shows as "(of N)".
    std::string ofKey = {};
    // A figure that a run gives only when there is something to measure (a latency, when a pulse
    // was drawn at all): when the subject has `ranKey` but not the figure, the figure fails and
    // its cell says `absentText`.
    std::string ranKey = {};
    std::string absentText = {};
};

enum class Verdict { Pass, Fail, Missing, Information };

struct Row {
    std::string label;
    std::optional<double> quorin;
    std::optional<double> reference;
    std::optional<double> ratio;
    std::string target;
    Verdict verdict;
    int decimals;
    std::optional<double> floor = {};       // the bare loop's figure, where it has one
    std::optional<double> floorRatio = {};  // quorin / floor, for the figures that show it
    std::string absentText = {};            // shown in the quorin cell for a figure without a value
};

// The table's figures, in the order shown.
const std::vector<Figure>& benchmarkFigures();

// `worstAgainst` is the condition that Combine::Worst judges by.
std::optional<double> combined(const Results& results, const std::string& name, Combine combine,
                               const Condition* worstAgainst = nullptr);

bool holds(const Condition& condition, double quorin, std::optional<double> ratio);

std::string describeTarget(const std::vector<Condition>& target);

Row evaluate(const Figure& figure, const Results& results);

// The rows as a Markdown table.
std::string formatTable(const std::vector<Row>& rows);

}  // namespace bench
