// SPDX-License-Identifier: MIT
// Durations counted in a fixed table: median, percentiles and largest in constant memory, however
// many come (the intervals between samples, the widths of a line's pulses).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace watch {

// Buckets of 1 ns up to 2^FineBits ns, then 2^(FineBits - 1) to every doubling: a bucket spans
// 1/2^(FineBits - 1) of its value, so a figure read from it is within 1/2^FineBits of the
// duration. The largest is kept exactly. `Count` bounds how many a bucket counts.
template <int FineBits, typename Count>
class DurationHistogram {
  public:
    static constexpr int kFineBits = FineBits;

    void add(std::int64_t ns) {
        const auto value = static_cast<std::uint64_t>(ns < 0 ? 0 : ns);
        ++m_counts[bucketOf(value)];
        ++m_total;
        if (value > m_largest) m_largest = value;
    }

    std::uint64_t count() const { return m_total; }
    std::int64_t largest() const { return static_cast<std::int64_t>(m_largest); }
    // The duration below which `share` (0 to 1) of them fell: the middle of its bucket, never
    // more than the largest. 0 when nothing was added.
    std::int64_t quantile(double share) const {
        if (m_total == 0) return 0;
        // The rank of the duration asked for, 1 to the count (the nearest-rank rule).
        const auto rank = std::clamp<std::uint64_t>(
            static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(m_total))), 1,
            m_total);
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < kBuckets; ++i) {
            seen += m_counts[i];
            if (seen < rank) continue;
            const std::uint64_t middle = bucketStart(i) + (bucketWidth(i) - 1) / 2;
            return static_cast<std::int64_t>(std::min(middle, m_largest));
        }
        return largest();
    }

  private:
    // Each doubling of the duration (2^k to 2^(k+1) ns, past the fine ones) is cut into this many
    // buckets of one width; the first 2 * kBucketsPerDoubling buckets are 1 ns wide.
    static constexpr std::size_t kBucketsPerDoubling = std::size_t{1} << (FineBits - 1);
    static constexpr std::size_t kBuckets =
        2 * kBucketsPerDoubling + (64 - FineBits) * kBucketsPerDoubling;

    static std::size_t bucketOf(std::uint64_t value) {
        if (value < 2 * kBucketsPerDoubling) return static_cast<std::size_t>(value);
        const int shift = static_cast<int>(std::bit_width(value)) - FineBits;  // >= 1
        // Its top FineBits bits: kBucketsPerDoubling up to 2 * kBucketsPerDoubling - 1.
        const auto top = static_cast<std::size_t>(value >> shift);
        return 2 * kBucketsPerDoubling + static_cast<std::size_t>(shift - 1) * kBucketsPerDoubling +
               (top - kBucketsPerDoubling);
    }
    // The smallest value in bucket `index`, and how many values it spans.
    static std::uint64_t bucketStart(std::size_t index) {
        if (index < 2 * kBucketsPerDoubling) return index;
        const std::size_t above = index - 2 * kBucketsPerDoubling;
        const std::size_t shift = above / kBucketsPerDoubling + 1;
        return (kBucketsPerDoubling + above % kBucketsPerDoubling) << shift;
    }
    static std::uint64_t bucketWidth(std::size_t index) {
        if (index < 2 * kBucketsPerDoubling) return 1;
        return std::uint64_t{1} << ((index - 2 * kBucketsPerDoubling) / kBucketsPerDoubling + 1);
    }

    std::array<Count, kBuckets> m_counts{};
    std::uint64_t m_total = 0;
    std::uint64_t m_largest = 0;
};

// The intervals between samples: within 1/128 (0.8 %), about 29 KiB whatever the run's length,
// its counts good for any number of samples.
using IntervalHistogram = DurationHistogram<7, std::uint64_t>;
// The widths of a line's pulses: within 1/64 (1.6 %), about 7 KiB, up to 4 billion a bucket.
using WidthHistogram = DurationHistogram<6, std::uint32_t>;

}  // namespace watch
