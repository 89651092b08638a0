// SPDX-License-Identifier: MIT
// The time index against a plain walk over the same states: every stretch, state and edge found
// through the chunks' sums is what reading every state would give; and the memory bound.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "view/event_store.h"

namespace view {
namespace {

struct Plain {
    std::vector<std::int64_t> times;
    std::vector<std::uint8_t> values;

    Stretch stretch(std::int64_t from, std::int64_t to) const {
        Stretch s;
        std::size_t i = 0;
        while (i < times.size() && times[i] < from) ++i;
        s.known = i > 0;
        if (s.known) s.before = values[i - 1], s.after = values[i - 1];
        for (; i < times.size() && times[i] < to; ++i) {
            if (i > 0) {
                for (std::size_t lane = 0; lane < kLaneCount; ++lane)
                    s.edges[lane] += ((values[i] ^ values[i - 1]) & laneMask(lane)) != 0;
            }
            s.after = values[i];
        }
        return s;
    }
    std::optional<std::int64_t> edgeAtOrBefore(std::size_t lane, std::int64_t at) const {
        std::optional<std::int64_t> found;
        for (std::size_t i = 1; i < times.size() && times[i] <= at; ++i)
            if (((values[i] ^ values[i - 1]) & laneMask(lane)) != 0) found = times[i];
        return found;
    }
    std::optional<std::int64_t> edgeAfter(std::size_t lane, std::int64_t at) const {
        for (std::size_t i = 1; i < times.size(); ++i)
            if (times[i] > at && ((values[i] ^ values[i - 1]) & laneMask(lane)) != 0)
                return times[i];
        return std::nullopt;
    }
};

TEST(EventStore, FindsWhatAPlainWalkFinds) {
    std::mt19937_64 random(34);
    EventStore store;
    Plain plain;
    std::int64_t at = 1'000;
    // Several chunks, with times that sometimes repeat and sometimes jump by seconds (past what
    // one chunk's offsets hold).
    for (std::size_t i = 0; i < 5 * EventStore::kChunkStates + 77; ++i) {
        const std::uint64_t r = random();
        at += r % 7 == 0 ? 0 : r % 97 == 0 ? 5'000'000'000 : static_cast<std::int64_t>(r % 5'000);
        const auto value = static_cast<std::uint8_t>((random() & 0xF8) | (random() & 0x07));
        store.take({RecordEvent::Kind::State, at, at, value, 0});
        plain.times.push_back(at);
        plain.values.push_back(value);
    }
    const std::int64_t last = plain.times.back();
    for (int trial = 0; trial < 3000; ++trial) {
        const std::int64_t from = static_cast<std::int64_t>(random() % (last + 2000)) - 1000;
        const std::int64_t to =
            from + static_cast<std::int64_t>(random() % (trial % 3 == 0 ? last : 20'000));
        const Stretch got = store.stretch(from, to);
        const Stretch want = plain.stretch(from, to);
        ASSERT_EQ(got.known, want.known) << from << ".." << to;
        if (want.known) {
            ASSERT_EQ(got.before, want.before) << from;
        }
        ASSERT_EQ(got.after, want.after) << from << ".." << to;
        ASSERT_EQ(got.edges, want.edges) << from << ".." << to;
        const std::size_t lane = static_cast<std::size_t>(trial) % kLaneCount;
        ASSERT_EQ(store.edgeAtOrBefore(lane, from), plain.edgeAtOrBefore(lane, from)) << from;
        ASSERT_EQ(store.edgeAfter(lane, from), plain.edgeAfter(lane, from)) << from;
        const std::optional<std::uint8_t> state = store.stateAt(from);
        if (from < plain.times.front()) {
            ASSERT_FALSE(state);
        } else {
            ASSERT_EQ(state, plain.stretch(from + 1, from + 1).before) << from;
        }
    }
    std::array<std::uint64_t, kLaneCount> total = plain.stretch(0, last + 1).edges;
    EXPECT_EQ(store.edgeCounts(), total);
}

TEST(EventStore, KeepsItsMemoryBoundAndCountsWhatItForgot) {
    const std::size_t bound = 1u << 20;
    EventStore store(bound);
    std::uint8_t value = 0;
    for (std::int64_t i = 0; i < 2'000'000; ++i) {
        value ^= 0x10;
        store.take({RecordEvent::Kind::State, i * 1000, i * 1000, value, 0});
        if (i % 1000 == 0) store.take({RecordEvent::Kind::Gap, i * 1000, i * 1000 + 10, 0, 0});
    }
    EXPECT_LE(store.bytes(), bound);
    EXPECT_TRUE(store.forgotten());
    // The newest states are kept, the oldest gone; every edge is still counted.
    EXPECT_EQ(store.lastNs(), 1'999'999'000);
    EXPECT_GT(*store.firstNs(), 1'000'000'000);
    EXPECT_FALSE(store.stateAt(1000));
    EXPECT_EQ(store.edgeCounts()[3], 1'999'999u);
    EXPECT_EQ(store.gaps(), 2000u);
    EXPECT_TRUE(store.spans(0, *store.firstNs() - 100).empty());
}

TEST(EventStore, CountsDroppedChangesAndPulsesAsPin10Edges) {
    EventStore store;
    store.take({RecordEvent::Kind::State, 0, 0, 0, 0});
    store.take({RecordEvent::Kind::Dropped, 10, 20, 0, 500});
    store.take({RecordEvent::Kind::Pulses, 20, 30, 0, 4});
    EXPECT_EQ(store.droppedChanges(), 500u);
    EXPECT_EQ(store.edgeCounts()[0], 8u);
    EXPECT_EQ(store.stretch(25, 35).edges[0], 8u);
    EXPECT_EQ(store.lastNs(), 30);
}

}  // namespace
}  // namespace view
