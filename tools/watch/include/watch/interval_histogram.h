// SPDX-License-Identifier: MIT
// The intervals between samples, counted in a fixed table: median, 99th percentile and largest
// in constant memory, however many samples a second come.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace watch {

// Buckets of 1 ns up to 128 ns, then 64 to every doubling: a bucket spans 1/64 of its value, so a
// figure read from it is within 1/128 (0.8 %) of the interval. The table is about 29 KiB whatever
// the run's length; the largest interval is kept exactly.
class IntervalHistogram {
  public:
    static constexpr int kFineBits = 7;  // exact below 2^7 ns, then 2^6 buckets a doubling

    void add(std::int64_t ns) {
        const auto value = static_cast<std::uint64_t>(ns < 0 ? 0 : ns);
        ++m_counts[bucketOf(value)];
        ++m_total;
        if (value > m_largest) m_largest = value;
    }

    std::uint64_t count() const { return m_total; }
    std::int64_t largest() const { return static_cast<std::int64_t>(m_largest); }
    // The interval below which `share` (0 to 1) of them fell: the middle of its bucket, never more
    // than the largest. 0 when nothing was added.
    std::int64_t quantile(double share) const;

  private:
    static constexpr std::size_t kHalf = std::size_t{1} << (kFineBits - 1);  // 64
    static constexpr std::size_t kBuckets = 2 * kHalf + (64 - kFineBits) * kHalf;

    static std::size_t bucketOf(std::uint64_t value) {
        if (value < 2 * kHalf) return static_cast<std::size_t>(value);
        const int shift = static_cast<int>(std::bit_width(value)) - kFineBits;  // >= 1
        const auto top = static_cast<std::size_t>(value >> shift);              // 64 to 127
        return 2 * kHalf + static_cast<std::size_t>(shift - 1) * kHalf + (top - kHalf);
    }
    // The smallest value in bucket `index`, and how many values it spans.
    static std::uint64_t bucketStart(std::size_t index);
    static std::uint64_t bucketWidth(std::size_t index);

    std::array<std::uint64_t, kBuckets> m_counts{};
    std::uint64_t m_total = 0;
    std::uint64_t m_largest = 0;
};

}  // namespace watch
