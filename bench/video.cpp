// The refresh copy of a playing clip, once per clip and rendered frame: a
// decoded frame of 24-bit rows into a locked texture level, for a 256 x 128
// clip (the program's clip size) and a 1024 x 512 one, in both texture
// formats the video renderer accepts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "video/frame_copy.h"

using namespace platform;

namespace {

void RefreshCopy(benchmark::State& state) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    const auto format = static_cast<D3DFORMAT>(state.range(2));
    const uint32_t sourcePitch = VideoSourcePitch(width);
    std::vector<uint8_t> source(static_cast<size_t>(sourcePitch) * height);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7);
    const int32_t destinationPitch = static_cast<int32_t>(width * (format == D3DFMT_X8R8G8B8 ? 4 : 2));
    std::vector<uint8_t> destination(static_cast<size_t>(destinationPitch) * height);
    for (auto _ : state) {
        CopyVideoFrame(source.data(), sourcePitch, width, height, format, destination.data(), destinationPitch);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(RefreshCopy)
    ->ArgNames({"width", "height", "format"})
    ->Args({256, 128, D3DFMT_X8R8G8B8})
    ->Args({1024, 512, D3DFMT_X8R8G8B8})
    ->Args({256, 128, D3DFMT_A1R5G5B5})
    ->Args({1024, 512, D3DFMT_A1R5G5B5})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
