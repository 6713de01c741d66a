// Builds our demo's data into the directory given as the first argument:
// the music from the song source given as the second (our song's text, or a
// tracker's module built in as it is), the show cut to it by the script given
// as the third, and the test show. Deterministic: the same sources give the
// same bytes.
//
// With --gltf-machine it writes the machine room alone as a glTF scene
// (.glb) instead, timed by the song source given, and names on standard
// error what the file leaves out; with --gltf-example the scene of the
// worked example (examples/first-show).
#include <cstdio>
#include <cstring>
#include <string>

#include "built_in_music.h"
#include "demo_archive.h"
#include "demo_clips.h"
#include "example_scene.h"
#include "gltf_export.h"
#include "ogg_encoder.h"
#include "test_show.h"

namespace {
constexpr int kStreamRate = 44100;
constexpr float kStreamQuality = 0.4f;
// Fixed stream serial numbers keep the streams the same on every build.
constexpr int kFirstStreamSerial = 0x05717E10;

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (writeFile(path, bytes)) return true;
    std::fprintf(stderr, "ostrel-make-data: cannot write %s\n", path.c_str());
    return false;
}

// A short two-channel stream: the sample decoder must leave it silent.
std::vector<int16_t> stereoTestSignal() {
    std::vector<int16_t> samples;
    for (int k = 0; k < 4410; ++k) {
        samples.push_back(static_cast<int16_t>((k * 37) % 16000 - 8000));
        samples.push_back(static_cast<int16_t>((k * 53) % 16000 - 8000));
    }
    return samples;
}
// Writes the archive's one scene as glTF, naming what the file leaves out.
int writeSceneGltf(const std::string& path, const ArchiveSpec& archive) {
    const GltfExport exported = exportSceneGltf(archive, 0);
    if (!exported.error.empty()) {
        std::fprintf(stderr, "ostrel-make-data: %s: %s\n", path.c_str(), exported.error.c_str());
        return 1;
    }
    for (const std::string& what : exported.leftOut)
        std::fprintf(stderr, "ostrel-make-data: %s: left out: %s\n", path.c_str(), what.c_str());
    return write(path, exported.glb) ? 0 : 1;
}

int writeMachineRoomGltf(const std::string& path, const std::string& songPath) {
    BuiltInMusic music;
    std::vector<std::string> errors;
    if (!readBuiltInMusic(songPath, &music, &errors)) {
        for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return writeSceneGltf(path, machineRoomArchive(SongClock(music.timing).metre()));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--gltf-machine") == 0) return writeMachineRoomGltf(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--gltf-example") == 0) return writeSceneGltf(argv[2], exampleSceneArchive());
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: ostrel-make-data OUTPUT_DIR (SONG_FILE | MODULE.xm) SCRIPT_FILE\n"
                     "       ostrel-make-data --gltf-machine OUTPUT.glb (SONG_FILE | MODULE.xm)\n"
                     "       ostrel-make-data --gltf-example OUTPUT.glb\n");
        return 2;
    }
    const std::string dir = argv[1];
    BuiltInMusic music;
    std::vector<std::string> errors;
    ArchiveSpec demo;
    if (!readBuiltInMusic(argv[2], &music, &errors) || !buildDemoArchive(music.timing, argv[3], &demo, &errors)) {
        for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!write(dir + "/archive.bin", writeArchive(demo))) return 1;
    if (!write(dir + "/test-show.bin", writeArchive(testShowArchive()))) return 1;
    if (!write(dir + "/module.xm", music.module)) return 1;
    for (size_t i = 0; i < music.sounds.size(); ++i) {
        const std::vector<uint8_t> stream = encodeOggVorbis(music.sounds[i], 1, kStreamRate, kStreamQuality,
                                                            kFirstStreamSerial + static_cast<int>(i));
        if (stream.empty() || !write(dir + "/instrument" + std::to_string(i) + ".ogg", stream)) return 1;
    }
    const std::vector<std::vector<uint8_t>> clips = buildDemoClips();
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].empty() || !write(dir + "/clip" + std::to_string(i) + ".m1v", clips[i])) return 1;
    }
    return write(dir + "/test-stereo.ogg", encodeOggVorbis(stereoTestSignal(), 2, kStreamRate, kStreamQuality, 7)) ? 0 : 1;
}
