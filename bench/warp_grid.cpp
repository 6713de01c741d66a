// The CPU cost of recomputing the warp grid's 14641 texture coordinates, done
// once per visible layer and frame, for each warp function.
#include <benchmark/benchmark.h>

#include "render/warp_grid.h"

namespace {

void UpdateWarpCoordinates(benchmark::State& state) {
    const auto function = static_cast<int32_t>(state.range(0));
    resetWarpSlots();
    buildWarpGrid(0.0f, 0.0f, 1024.0f, 768.0f);
    setWarpAmount(0.7f, 0);
    setWarpSpeed(1.0f, 0);
    selectWarpFunction(function, 0);
    uint32_t time = 10000;
    for (auto _ : state) {
        advanceWarpPhase(time, 0);
        updateWarpCoordinates(0);
        benchmark::DoNotOptimize(warpGridVertices[kWarpGridVertexCount / 2].u);
        time += 16;
    }
    state.SetItemsProcessed(state.iterations() * kWarpGridVertexCount);
}
BENCHMARK(UpdateWarpCoordinates)->DenseRange(0, kWarpFunctionCount - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
