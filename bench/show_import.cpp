// What a show folder costs to build, which an author waits for at every
// start of `ostrel --show`: reading a glTF scene, mapping it to the engine's
// textures, models and controllers, and the whole worked example (its song
// synthesised, its script compiled). The scene is our machine room written
// as glTF: 10 meshes, 8 pictures, 18 nodes.
#include <benchmark/benchmark.h>

#include "demo_archive.h"
#include "gltf_export.h"
#include "gltf_import.h"
#include "show_builder.h"
#include "show_folder.h"
#include "show_scene.h"

namespace {

const std::vector<uint8_t>& machineRoomGlb() {
    static const std::vector<uint8_t> glb = exportSceneGltf(machineRoomArchive(SongMetre(5000)), 0).glb;
    return glb;
}

void BM_ImportMachineRoom(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(importGltf(machineRoomGlb(), "machine.glb", {}));
}

void BM_MapMachineRoom(benchmark::State& state) {
    const GltfImport imported = importGltf(machineRoomGlb(), "machine.glb", {});
    for (auto _ : state) {
        ShowBuilder show;
        SceneProblems problems;
        benchmark::DoNotOptimize(addImportedScene(show, "machine", "machine.glb", imported.scene, &problems));
    }
}

void BM_BuildExampleFolder(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(buildShowFolder(OSTREL_EXAMPLES_DIR "/first-show"));
}

BENCHMARK(BM_ImportMachineRoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapMachineRoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildExampleFolder)->Unit(benchmark::kMillisecond);

}  // namespace
