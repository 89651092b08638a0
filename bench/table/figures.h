// The rows of the benchmark table: each figure, how its measurements combine, and its target.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "results_file.h"

namespace bench {

// One condition of a target, on quorin's figure or on its ratio to the reference's.
struct Condition {
    enum class Kind { AtLeast, AtMost, Below, Within, RatioAtMost };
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
    // quorin against the reference, or a variant of quorin against quorin itself.
    std::string subject = "quorin";
    std::string base = "reference";
    std::string baseKey = {};  // the base's results name, where it differs from `key`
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
