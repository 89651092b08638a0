// SPDX-License-Identifier: MIT
// Reading figures back out of the interval table.
#include "watch/interval_histogram.h"

#include <algorithm>
#include <cmath>

namespace watch {

std::uint64_t IntervalHistogram::bucketStart(std::size_t index) {
    if (index < 2 * kHalf) return index;
    const std::size_t above = index - 2 * kHalf;
    const std::size_t shift = above / kHalf + 1;
    return (kHalf + above % kHalf) << shift;
}

std::uint64_t IntervalHistogram::bucketWidth(std::size_t index) {
    if (index < 2 * kHalf) return 1;
    return std::uint64_t{1} << ((index - 2 * kHalf) / kHalf + 1);
}

std::int64_t IntervalHistogram::quantile(double share) const {
    if (m_total == 0) return 0;
    // The rank of the interval asked for, 1 to the count (the nearest-rank rule).
    const auto rank = std::clamp<std::uint64_t>(
        static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(m_total))), 1, m_total);
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBuckets; ++i) {
        seen += m_counts[i];
        if (seen < rank) continue;
        const std::uint64_t middle = bucketStart(i) + (bucketWidth(i) - 1) / 2;
        return static_cast<std::int64_t>(std::min(middle, m_largest));
    }
    return largest();
}

}  // namespace watch
