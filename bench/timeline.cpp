// Per-frame cost of the timelines: rebuilding the 8160-slot channel table
// for a time (once per scene update and once per frame for the global
// timeline) and the channel lookups of the tracks and controllers.
#include <benchmark/benchmark.h>

#include <memory>

#include "scene/timeline.h"

namespace {

// n entries over a minute of music on 32 channels, switched on and off in turn.
std::unique_ptr<Timeline> timelineOf(int n) {
    auto timeline = std::make_unique<Timeline>();
    InitTimeline(*timeline);
    for (int i = 0; i < n; ++i) {
        TimelineEntry entry{};
        entry.start = static_cast<uint32_t>(i) * 60000u / static_cast<uint32_t>(n);
        entry.on = (i / 32) % 2 == 0;
        entry.rate = 1.0f;
        entry.channelA = 31;
        entry.channelB = static_cast<uint8_t>(i % 32);
        AddTimelineEntry(*timeline, entry);
    }
    return timeline;
}

void BM_UpdateTimeline(benchmark::State& state) {
    auto timeline = timelineOf(static_cast<int>(state.range(0)));
    uint32_t time = 0;
    for (auto _ : state) {
        UpdateTimeline(*timeline, time);
        time = (time + 16) % 60000;
        benchmark::DoNotOptimize(timeline->channels[0]);
    }
    state.SetItemsProcessed(state.iterations());
    ClearTimeline(*timeline);
}
BENCHMARK(BM_UpdateTimeline)->Arg(87)->Arg(190)->Arg(2000);

void BM_LookupChannel(benchmark::State& state) {
    auto timeline = timelineOf(190);
    UpdateTimeline(*timeline, 30000);
    uint8_t b = 0;
    for (auto _ : state) {
        uint32_t local = 0;
        float rate = 0;
        benchmark::DoNotOptimize(LookupChannel(*timeline, 1000, 31, b, &local, &rate));
        benchmark::DoNotOptimize(local);
        b = static_cast<uint8_t>((b + 1) % 32);
    }
    state.SetItemsProcessed(state.iterations());
    ClearTimeline(*timeline);
}
BENCHMARK(BM_LookupChannel);

}  // namespace
