// Evaluation speed of the animation curves: one channel of curves with few
// and with many keys, at times spread over the whole curve.
#include <benchmark/benchmark.h>

#include "scene/camera.h"
#include "scene/curve.h"

namespace {

// Keys stand 40 time units apart from time 0, so 16 keys end at 600, while x cycles through 0 to 4
// and y through 0 to 2. The caller frees the curve with DeleteCurve.
CurveNode* buildCurve(int keys) {
    CurveNode* curve = NewCurve();
    for (int i = 0; i < keys; ++i)
        curve->AddKey(static_cast<float>(i % 5), static_cast<float>(i % 3), 0, 0.1f, 0, 0, static_cast<float>(i) * 40.0f);
    return curve;
}

void EvaluateChannel(benchmark::State& state) {
    CurveNode* curve = buildCurve(static_cast<int>(state.range(0)));
    const double span = curve->length;
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve->EvaluateChannel(t, curve->keysX));
        t += 7.31;
        // Subtracting the span rather than restarting at 0 keeps the remainder, so the next pass
        // over the curve samples other times.
        if (t > span) t -= span;
    }
    DeleteCurve(curve);
}
BENCHMARK(EvaluateChannel)->Arg(3)->Arg(16)->Arg(100)->Arg(1000);

void UpdateCamera(benchmark::State& state) {
    Camera camera;
    for (int i = 0; i < 50; ++i) camera.curve->AddKey(static_cast<float>(i), 1, 2, 0, 0, 0, i * 100.0f);
    camera.curve->CreateSideCurve();
    camera.curve->side->AddKey(1, 0, 0, 0, 0, 0, 0);
    camera.curve->CreateUpCurve();
    camera.curve->up->AddKey(0, 1, 0, 0, 0, 0, 0);
    uint32_t time = 0;
    for (auto _ : state) {
        camera.UpdateCamera(time);
        camera.UpdateShaderMatrices();
        benchmark::DoNotOptimize(camera.worldViewProjectionT);
        // The last key is at 4900, so times up to 4999 also reach past the end of the curve.
        time = (time + 17) % 5000;
    }
}
BENCHMARK(UpdateCamera);

}  // namespace
