// What a show costs to build, which an author waits for at every start of
// `ostrel --show`: reading a glTF scene, mapping it to the engine's
// textures, models and controllers, and the whole worked example (its song
// synthesised, its script compiled); and what `--watch` does after a save
// of our demo's script (compiling it into a track section) or of its song
// (the whole demo built again). The scene is our
// machine room written as glTF: 10 meshes, 8 pictures, 18 nodes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "byte_writer.h"
#include "demo_archive.h"
#include "demo_clips.h"
#include "demo_scenes.h"
#include "gltf_export.h"
#include "gltf_import.h"
#include "show_builder.h"
#include "show_folder.h"
#include "show_music.h"
#include "show_scene.h"
#include "song_compiler.h"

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

void BM_RecompileDemoScript(benchmark::State& state) {
    CompiledSong song;
    std::vector<std::string> errors;
    if (!compileSongFile(OSTREL_SOURCE_DIR "/content/music/demo.song", &song, &errors)) {
        state.SkipWithError("the demo's song does not compile");
        return;
    }
    const SongClock clock(song.module);
    ShowBuilder demo;
    addDemoPlaces(demo, clock.metre());
    const ScriptNames names = demo.names(kDemoClipCount);
    std::ifstream file(OSTREL_SOURCE_DIR "/content/demo/demo.script");
    std::ostringstream text;
    text << file.rdbuf();
    for (auto _ : state) {
        const ScriptCompilation compiled = compileScript(text.str(), "demo.script", clock, names);
        ByteWriter section;
        writeTrackSection(section, compiled.script.tracks, compiled.script.timeline);
        benchmark::DoNotOptimize(section.bytes().data());
    }
}

// After a save of the demo's song: the song compiled and its instruments
// synthesised, every place built again, the archive written.
void BM_RebuildDemo(benchmark::State& state) {
    for (auto _ : state) {
        ShowMusic music;
        ArchiveSpec archive;
        std::vector<std::string> errors;
        if (!readSongText(OSTREL_SOURCE_DIR "/content/music/demo.song", &music, &errors) ||
            !buildDemoArchive(music.timing, OSTREL_SOURCE_DIR "/content/demo/demo.script", &archive, &errors)) {
            state.SkipWithError("the demo does not build");
            return;
        }
        benchmark::DoNotOptimize(writeArchive(archive).data());
    }
}

BENCHMARK(BM_ImportMachineRoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapMachineRoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildExampleFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecompileDemoScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildDemo)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
