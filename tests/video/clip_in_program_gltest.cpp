// The program's own clip 0 shown on a surface, rendered offline by the real
// program from a writer-built archive that lists one clip. Clip 0 is a white
// bar sweeping left to right over 48 pictures (content/demo/demo_clips.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_spec.h"
#include "byte_writer.h"
#include "render/device.h"
#include "scene/track.h"
#include "support/model_fixtures.h"
#include "support/png_picture.h"
#include "support/run_process.h"
#include "support/scene_fixtures.h"

namespace {

// The surface spans 2.4 x 1.2 in front of the camera, so the clip's 2:1
// picture keeps its shape; the row through its middle crosses the bar.
constexpr uint32_t kMiddleRow = 384;

ObjectSpec videoSurface() {
    const float x0 = -1.2f, y0 = -0.6f, x1 = 1.2f, y1 = 0.6f;
    std::vector<MeshVertex> vertices = {vertexAt({x0, y0, 0}, 0, 1), vertexAt({x1, y0, 0}, 1, 1),
                                        vertexAt({x1, y1, 0}, 1, 0), vertexAt({x0, y1, 0}, 0, 0)};
    // Opaque: the alpha-object pass writes the alpha the layer is laid on with.
    for (MeshVertex& v : vertices) v.diffuse = 0xFFFFFFFFu;
    ObjectSpec surface = meshSpec(vertices, {0, 2, 1, 0, 3, 2});
    TextureLayer* layers = surface.materials[0].layers;
    layers[0].texture = 0;  // clip 0
    layers[0].isVideo = 1;
    layers[1].texture = 0;  // white
    layers[4].texture = 1;  // no glow
    return surface;
}

// Scene 0: the surface under a white ambient light, seen from (0, 0, -3);
// layer 0 shows it and clip 0 plays from 0 ms on at normal speed.
ArchiveSpec clipArchive() {
    ArchiveSpec spec;
    const std::vector<uint32_t> white(4, 0x00FFFFFFu);
    spec.textures = {TextureSpec{2, 2, encodeJpeg(2, 2, white), encodeJpeg(2, 2, white)},
                     TextureSpec{2, 2, encodeJpeg(2, 2, white), encodeJpeg(2, 2, white)}};
    SceneSpec scene;
    ObjectSpec ambient = meshSpec({vertexAt({5, 5, 5}), vertexAt({5.1f, 5, 5}), vertexAt({5, 5.1f, 5})}, {0, 2, 1});
    ambient.vertices[0].diffuse = ambient.vertices[1].diffuse = ambient.vertices[2].diffuse = 0xFFFFFFFFu;
    ambient.materials[0].kind = kSubsetAmbientLight;
    scene.own.objects = {ambient, videoSurface()};
    scene.drawItems = {drawItem(0, 0, 0), drawItem(0, 1, 0)};
    for (uint32_t i = 0; i < kSceneCameras; ++i) scene.cameraCurves.push_back(cameraCurve({0, 0, -3}));
    spec.scenes = {scene};
    spec.tracks = {{31, 1, 0, kSceneTrack, {TrackItem{0, {0, 0, 0, 0}}}},
                   {31, 2, 0, kVideoTrack, {TrackItem{0, {0, 0, 0, 0}}}}};
    spec.timeline = {timelineEntry(0, 31, 1), timelineEntry(0, 31, 2)};
    spec.videoClipPlaceholders = {16};
    return spec;
}

// The middle of the white bar on the middle row, or -1 when there is none.
int barCentre(const Picture& picture) {
    int first = -1, last = -1;
    for (uint32_t x = 0; x < picture.width; ++x) {
        const Rgb p = picture.at(x, kMiddleRow);
        if (p.r > 220 && p.g > 220 && p.b > 220) {
            if (first < 0) first = static_cast<int>(x);
            last = static_cast<int>(x);
        }
    }
    return first < 0 ? -1 : (first + last) / 2;
}

class ClipInProgram : public testing::Test {
protected:
    ClipInProgram() { std::filesystem::create_directory(tempDirectory_); }
    ~ClipInProgram() override {
        for (const std::string& file : written_) std::remove(file.c_str());
        std::remove(archivePath_.c_str());
        std::filesystem::remove_all(tempDirectory_);
    }

    ProcessResult run(std::vector<std::string> args) {
        EXPECT_TRUE(writeFile(archivePath_, writeArchive(clipArchive())));
        args.insert(args.begin(), {OSTREL_PROGRAM, "--archive", archivePath_});
        // The clip's temporary folder goes to a directory of the test's own.
        return runProcess(args, {"TMPDIR=" + tempDirectory_});
    }
    std::string file(const std::string& name) {
        written_.push_back(base_ + name);
        return written_.back();
    }

    const std::string base_ =
        testing::TempDir() + "ostrel-" + testing::UnitTest::GetInstance()->current_test_info()->name() + "-";
    const std::string archivePath_ = base_ + "archive.bin";
    const std::string tempDirectory_ = base_ + "temp";
    std::vector<std::string> written_;
};

// Eight frames a second from 0 ms. The clip's track is on after 0 ms, so
// the clip runs from the frame at 125 ms and the next frame shows the
// pictures due by then: frame n shows picture floor((n - 1) x 0.125 s x
// 23.976) of 48, and the bar moves right frame after frame. The frame at
// 2125 ms shows the last picture and sees the end; the clip restarts there,
// and its second lap shows what the first showed.
TEST_F(ClipInProgram, ClipPlaysOnTheSurfaceAndLoops) {
    constexpr int kFrames = 32;
    std::vector<std::string> frames;
    for (int n = 0; n < kFrames; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%02d.png", n);
        frames.push_back(file(name));
    }
    const ProcessResult r = run({"--capture", base_ + "frame%02d.png", "--fps", "8", "--from", "0", "--to", "4000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::vector<int> bar;
    for (const std::string& frame : frames) {
        const Picture picture = readPng(frame);
        ASSERT_EQ(picture.width, kScreenWidth) << frame;
        bar.push_back(barCentre(picture));
    }
    SCOPED_TRACE("bar centres " + testing::PrintToString(bar));
    EXPECT_EQ(bar[0], -1) << "before the clip runs";
    EXPECT_EQ(bar[1], -1) << "no picture has arrived when the clip starts";
    for (int n = 3; n <= 17; ++n) EXPECT_GT(bar[n], bar[n - 1] + 10) << "frame " << n;
    EXPECT_LT(bar[18], bar[17]) << "the clip starts again";
    for (int n = 18; n < kFrames; ++n) EXPECT_EQ(bar[n], bar[n - 16]) << "frame " << n;
}

// The same time gives the same picture, whatever the decoding threads do.
TEST_F(ClipInProgram, ScreenshotsAtTheSameTimeAreTheSame) {
    const std::string first = file("first.png"), second = file("second.png");
    ASSERT_EQ(run({"--screenshot", "2700", first}).exitCode, 0);
    ASSERT_EQ(run({"--screenshot", "2700", second}).exitCode, 0);
    const Picture a = readPng(first);
    const Picture b = readPng(second);
    ASSERT_EQ(a.width, kScreenWidth);
    EXPECT_GE(barCentre(a), 0);
    EXPECT_TRUE(a.rgb == b.rgb);
}

}  // namespace
