// SPDX-License-Identifier: MIT
// The duration tables: the intervals' median and 99th percentile within 0.8 % of the exact ones
// (the pulses' widths within 1.6 %) from nanoseconds to hours, the largest exact, nothing from
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "watch/interval_histogram.h"

namespace {

// The nearest-rank quantile of `sorted`.
std::int64_t exact(const std::vector<std::int64_t>& sorted, double share) {
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

// Values from `low` to `low + spread` in `table`, the quantiles checked within 1/`resolution`.
template <typename Table>
void quantilesWithin(Table& table, std::int64_t low, std::int64_t spread, double resolution) {
    std::vector<std::int64_t> values;
    std::uint64_t state = 12345;
    for (int i = 0; i < 20'000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::int64_t value =
            low + static_cast<std::int64_t>((state >> 11) % static_cast<std::uint64_t>(spread + 1));
        values.push_back(value);
        table.add(value);
    }
    std::sort(values.begin(), values.end());
    EXPECT_EQ(table.count(), values.size());
    EXPECT_EQ(table.largest(), values.back());
    for (const double share : {0.5, 0.99, 0.0001, 1.0}) {
        const auto want = static_cast<double>(exact(values, share));
        EXPECT_NEAR(static_cast<double>(table.quantile(share)), want, want / resolution + 0.5)
            << "at " << share;
    }
}

TEST(IntervalHistogram, QuantilesWithinItsResolutionAtEveryScale) {
    struct Case {
        const char* what;
        std::int64_t low;
        std::int64_t spread;  // values from low to low + spread
    };
    const Case cases[] = {
        {"nanoseconds, exact below 128", 0, 127},
        {"a fast loop's", 300, 2'000},
        {"a 2 ms loop's", 1'990'000, 20'000},
        {"seconds to an hour", 1'000'000'000, 3'600'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        watch::IntervalHistogram intervals;
        quantilesWithin(intervals, c.low, c.spread, 128.0);
        // The pulses' widths: half the resolution, in a quarter of the memory.
        watch::WidthHistogram widths;
        quantilesWithin(widths, c.low, c.spread, 64.0);
    }
}

TEST(IntervalHistogram, OneLongIntervalAmongManyShortOnes) {
    watch::IntervalHistogram table;
    for (int i = 0; i < 999; ++i) table.add(500);
    table.add(12'345'678);
    EXPECT_NEAR(static_cast<double>(table.quantile(0.5)), 500.0, 4.0);
    EXPECT_NEAR(static_cast<double>(table.quantile(0.99)), 500.0, 4.0);
    EXPECT_EQ(table.quantile(1.0), 12'345'678) << "never more than the largest";
    EXPECT_EQ(table.largest(), 12'345'678);
}

TEST(IntervalHistogram, EmptySaysZero) {
    const watch::IntervalHistogram table;
    EXPECT_EQ(table.count(), 0U);
    EXPECT_EQ(table.quantile(0.5), 0);
    EXPECT_EQ(table.largest(), 0);
}

}  // namespace
