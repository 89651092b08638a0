// SPDX-License-Identifier: MIT
// What one drawing of quorin-view costs over a record of 10 million states, at the widest zoom
// (the whole record on one screen) and at the narrowest, beside the reference a drawing without
// the time index would pay at least: one walk over every state kept.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "view/event_store.h"
#include "view/screen.h"
#include "view/time_text.h"

namespace {

constexpr std::int64_t kStates = 10'000'000;
constexpr std::int64_t kStepNs = 5'000;  // 200,000 edges a second: 50 s of record

const view::EventStore& record() {
    static const view::EventStore store = [] {
        view::EventStore s(1u << 30);
        for (std::int64_t i = 0; i < kStates; ++i) {
            const auto value = static_cast<std::uint8_t>(((i & 1) << 4) | (((i >> 4) & 1) << 6));
            s.take({view::RecordEvent::Kind::State, i * kStepNs, i * kStepNs, value, 0});
        }
        return s;
    }();
    return store;
}

void drawAt(benchmark::State& state, view::Action zoom) {
    const view::EventStore& store = record();
    view::Viewer viewer(view::zoomStepFor(1'000));
    const std::int64_t newest = *store.lastNs();
    viewer.act(zoom, store, 106, newest);
    view::SourceStatus source;
    source.name = "bench";
    for (auto _ : state) {
        view::Frame frame = view::composeScreen(store, viewer, source, 120, 30, newest);
        benchmark::DoNotOptimize(frame);
    }
}

void FrameOfTheWholeRecord(benchmark::State& state) { drawAt(state, view::Action::Fit); }
void FrameAt1usAColumn(benchmark::State& state) { drawAt(state, view::Action::Follow); }

// The reference: the same states as plain arrays, each read once and each lane's edges counted
// up to a time, as a drawing that read the record would have to.
void WalkOverEveryState(benchmark::State& state) {
    std::vector<std::int64_t> times(kStates);
    std::vector<std::uint8_t> values(kStates);
    for (std::int64_t i = 0; i < kStates; ++i) {
        times[static_cast<std::size_t>(i)] = i * kStepNs;
        values[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(((i & 1) << 4) | (((i >> 4) & 1) << 6));
    }
    const std::int64_t until = kStates * kStepNs;
    for (auto _ : state) {
        std::array<std::uint64_t, view::kLaneCount> edges{};
        for (std::size_t i = 1; i < values.size() && times[i] < until; ++i) {
            const auto change = static_cast<std::uint8_t>(values[i] ^ values[i - 1]);
            for (std::size_t lane = 0; lane < view::kLaneCount; ++lane)
                edges[lane] += (change & view::laneMask(lane)) != 0;
        }
        benchmark::DoNotOptimize(edges);
    }
}

}  // namespace

BENCHMARK(FrameOfTheWholeRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameAt1usAColumn)->Unit(benchmark::kMicrosecond);
BENCHMARK(WalkOverEveryState)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
