// Golden images of the test show (build/gen/test-show.bin) and of a few
// moments of our demo (the built-in archive): whole frames rendered by the
// program's own frame code at chosen music times, shrunk to 128 x 96 and
// compared with the pictures committed in tests/golden/.
//
// To regenerate them after a deliberate change of the show or the renderer,
// run the suite with OSTREL_UPDATE_GOLDEN=1, look at every picture, and
// commit them:
//   OSTREL_UPDATE_GOLDEN=1 SDL_VIDEODRIVER=offscreen build/tests/ostrel-gl-tests --gtest_filter='Show/*:Demo/*'
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/startup.h"
#include "archive/archive.h"
#include "platform/files.h"
#include "render/device.h"
#include "render/drawn_size.h"
#include "render/layer_table.h"
#include "render/post_processing.h"
#include "render/warp_grid.h"
#include "support/gfx_test_device.h"
#include "support/png_picture.h"
#include "support/program_graphics.h"

using namespace platform;

namespace {

constexpr uint32_t kShrink = 8;  // each golden pixel is the mean of 8 x 8 screen pixels
constexpr uint32_t kWidth = kScreenWidth / kShrink, kHeight = kScreenHeight / kShrink;
constexpr uint32_t kRunUpFps = 60;

// How far a picture may be from the golden one.
struct Tolerance {
    double mean;       // mean absolute difference per channel, of 255
    int pixel;         // a pixel differs when a channel differs by more
    double differing;  // share of pixels that may differ
};
// llvmpipe builds differ in the last bits of shading and in which pixels an
// edge covers; a missing effect changes large areas.
constexpr Tolerance kGoldenTolerance{2.0, 24, 0.01};

// An archive and the clock of its song, whose rows are 6 ticks.
struct Show {
    const char* file;     // in the generated data
    const char* pictures; // the golden pictures' prefix
    uint32_t tickSamples; // at 44,100 Hz
};
constexpr Show kTestShow{"test-show.bin", "show-", 787};  // 140 BPM
constexpr Show kDemo{"archive.bin", "demo-", 861};        // 128 BPM

struct Moment {
    const char* name;
    uint32_t row;
    uint32_t runUpFrames;  // frames at 60 per second before the moment, for effects that build up
    bool glowOnly = false;
};

// Fixed by the test show's script (content/testshow/show_script.h).
const Moment kMoments[] = {
    {"HallLit", 24, 0},                // lit, textured, normal-mapped hall; red and blue lights; no shadows
    {"HallShadows", 48, 0},            // the same with shadow cubes
    {"GlowRoom", 80, 0},               // glow layer: bands, bulb and highlights bloom
    {"GlowOnly", 80, 0, true},         // the glow-only view of the same frame
    {"Streak", 112, 0},                // streak echoes at their widest
    {"WarpRipples", 136, 8},           // warp function 3 after a few frames
    {"TrailsAndSecondLayer", 224, 24}, // accumulation trails; the floaters laid over by alpha in the right half
    {"FadeIn", 4, 0},                  // layer 0's own fade, half way from black
    {"FadeOut", 248, 24},              // an invisible layer's fade over the trails and the second layer
};

// The back buffer shrunk to kWidth x kHeight by averaging blocks of pixels:
// kShrink x kShrink of them at the full size, fewer when it was drawn at a
// preview scale.
Picture shrink(const gfxtest::Image& screen) {
    const uint32_t block = kShrink / drawnSize.scale;
    Picture picture{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight * 3)};
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint32_t sum[3] = {0, 0, 0};
            for (uint32_t dy = 0; dy < block; ++dy) {
                for (uint32_t dx = 0; dx < block; ++dx) {
                    const uint32_t p = screen.at(x * block + dx, y * block + dy);
                    sum[0] += (p >> 16) & 0xFF;
                    sum[1] += (p >> 8) & 0xFF;
                    sum[2] += p & 0xFF;
                }
            }
            for (int c = 0; c < 3; ++c)
                picture.rgb[(y * kWidth + x) * 3 + c] = static_cast<uint8_t>((sum[c] + block * block / 2) / (block * block));
        }
    }
    return picture;
}

testing::AssertionResult matches(const Picture& actual, const Picture& golden, const Tolerance& tolerance) {
    if (golden.width != actual.width || golden.height != actual.height)
        return testing::AssertionFailure() << "the golden picture is missing or has another size";
    double total = 0;
    size_t differing = 0;
    for (size_t p = 0; p < actual.rgb.size(); p += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(static_cast<int>(actual.rgb[p + c]) - static_cast<int>(golden.rgb[p + c]));
            total += d;
            worst = std::max(worst, d);
        }
        if (worst > tolerance.pixel) ++differing;
    }
    const double mean = total / static_cast<double>(actual.rgb.size());
    const double share = static_cast<double>(differing) / static_cast<double>(actual.rgb.size() / 3);
    if (mean <= tolerance.mean && share <= tolerance.differing) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "mean difference " << mean << " (at most " << tolerance.mean << "), "
                                       << 100 * share << " % of pixels differ by more than " << tolerance.pixel
                                       << " (at most " << 100 * tolerance.differing << " %)";
}

std::string goldenPath(const Show& show, const char* name) {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "golden" /
            (std::string(show.pictures) + name + ".png"))
        .string();
}

// The program's window, device, shaders and the show's archive, once for the suite.
class ShowGolden : public ProgramGraphics<testing::TestWithParam<Moment>> {
protected:
    static void SetUpTestSuite() { open(kTestShow); }

    static void open(const Show& show) {
        ProgramGraphics::SetUpTestSuite();
        shown = &show;
        std::string error;
        ready = ready && platform::readWholeFile(std::string(OSTREL_GEN_DIR) + "/" + show.file, &archive, &error) &&
                LoadArchive(archive.data(), static_cast<uint32_t>(archive.size()));
    }

    // Every moment starts from the state of a fresh start: warp slots at
    // rest, no accumulated trails, the glow added to the picture.
    void SetUp() override {
        ASSERT_TRUE(ready);
        resetWarpSlots();
        resetLayerTable();
        device->SetRenderTarget(0, accumulationSurface);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
        glowOnlyView = 0;
    }
    void TearDown() override { glowOnlyView = 0; }

    static gfxtest::Image render(const Moment& moment) {
        const auto time = static_cast<uint32_t>(moment.row * 6ull * shown->tickSamples * 1000 / 44100);
        for (uint32_t k = moment.runUpFrames; k >= 1; --k) renderFrameAt(time - k * 1000 / kRunUpFps);
        glowOnlyView = moment.glowOnly ? 1 : 0;
        renderFrameAt(time);
        return gfxtest::readBack(mainRenderTarget);
    }

    // The archive's bytes stay in use while it is loaded.
    static inline std::vector<uint8_t> archive;
    static inline const Show* shown = nullptr;
};

bool updatingGolden() {
    const char* update = std::getenv("OSTREL_UPDATE_GOLDEN");
    return update != nullptr && *update == '1';
}

void expectGoldenPicture(const Show& show, const Moment& moment, const Picture& actual,
                         const Tolerance& tolerance = kGoldenTolerance) {
    const std::string golden = goldenPath(show, moment.name);
    const testing::AssertionResult result = matches(actual, readPng(golden), tolerance);
    if (!result) {
        const std::string seen = testing::TempDir() + show.pictures + moment.name + "-at-scale-" +
                                 std::to_string(drawnSize.scale) + "-actual.png";
        writePng(seen, actual);
        ADD_FAILURE() << moment.name << " at row " << moment.row << ": " << result.message() << "; golden " << golden
                      << ", this run " << seen;
    }
}

std::string momentName(const testing::TestParamInfo<Moment>& info) { return info.param.name; }

// Compares the moment's picture with the golden one, or writes it when the
// pictures are being updated.
void checkMoment(const Show& show, const Moment& moment, const Picture& actual) {
    if (updatingGolden()) {
        const std::string golden = goldenPath(show, moment.name);
        ASSERT_TRUE(writePng(golden, actual)) << golden;
        GTEST_SKIP() << "wrote " << golden;
    }
    expectGoldenPicture(show, moment, actual);
}

TEST_P(ShowGolden, MatchesTheCommittedPicture) { checkMoment(kTestShow, GetParam(), shrink(render(GetParam()))); }

INSTANTIATE_TEST_SUITE_P(Show, ShowGolden, testing::ValuesIn(kMoments), momentName);

// A few moments of our demo, so that a change of the renderer that alters
// it is seen. Fixed by its script (content/demo/demo.script).
const Moment kDemoMoments[] = {
    {"HallIntro", 64, 0},        // the nave at night, found by its lantern, with shadows
    {"MachineSplit", 416, 0},    // the machine room and its gears side by side, glow
    {"TubeFlight", 560, 0},      // inside the writhing tube, glow and streak
    {"FinaleWindow", 1380, 0},   // the machine room with the tube in a window of its own
};

class DemoGolden : public ShowGolden {
protected:
    static void SetUpTestSuite() { open(kDemo); }
};

TEST_P(DemoGolden, MatchesTheCommittedPicture) { checkMoment(kDemo, GetParam(), shrink(render(GetParam()))); }

INSTANTIATE_TEST_SUITE_P(Demo, DemoGolden, testing::ValuesIn(kDemoMoments), momentName);

// The same pictures with the device's state cache switched off, every state
// set at every draw: a cache that leaves GL out of step with the device
// state draws differently with and without it. Only the moments without
// run-up frames, which keep this second pass short.
class ShowWithoutStateCache : public ShowGolden {
protected:
    static void SetUpTestSuite() {
        setenv("OSTREL_NO_STATE_CACHE", "1", 1);
        ShowGolden::SetUpTestSuite();
        unsetenv("OSTREL_NO_STATE_CACHE");
    }
};

std::vector<Moment> momentsWithoutRunUp() {
    std::vector<Moment> moments;
    for (const Moment& moment : kMoments) {
        if (moment.runUpFrames == 0) moments.push_back(moment);
    }
    return moments;
}

TEST_P(ShowWithoutStateCache, MatchesTheCommittedPicture) {
    if (updatingGolden()) GTEST_SKIP() << "the Show suite writes the pictures";
    const Moment& moment = GetParam();
    expectGoldenPicture(kTestShow, moment, shrink(render(moment)));
}

INSTANTIATE_TEST_SUITE_P(ShowNoStateCache, ShowWithoutStateCache, testing::ValuesIn(momentsWithoutRunUp()), momentName);

// Drawn at preview scale 2 (the targets, the layers' rectangles and the
// warp grid at half the size), each moment shrinks from blocks of 4 x 4
// pixels to the same golden picture, within tolerances of its own: edges,
// textures, normal maps and the shadows' texels fall on coarser pixels, so
// more of them differ a little (at most 5.4 of 255 on the mean and 5.1 % of
// the pixels by more than 24, in the hall's textured floor and walls), but
// the scenes, their lights and every effect stay where and as strong as they
// are; a streak drifting at the full size's distances, or a glow blurred on
// a smaller target, is well past these.
constexpr uint32_t kPreviewScale = 2;
constexpr Tolerance kPreviewTolerance{6.0, 24, 0.06};

template <const Show& kShow>
class PreviewScaleGolden : public ShowGolden {
protected:
    static void SetUpTestSuite() {
        drawnSize = drawnSizeAt(kPreviewScale);
        open(kShow);
    }
    static void TearDownTestSuite() {
        ShowGolden::TearDownTestSuite();
        drawnSize = drawnSizeAt(1);
    }
};

using ShowAtPreviewScale = PreviewScaleGolden<kTestShow>;
using DemoAtPreviewScale = PreviewScaleGolden<kDemo>;

TEST_P(ShowAtPreviewScale, ShrinksToTheCommittedPicture) {
    if (updatingGolden()) GTEST_SKIP() << "the Show suite writes the pictures";
    expectGoldenPicture(kTestShow, GetParam(), shrink(render(GetParam())), kPreviewTolerance);
}

TEST_P(DemoAtPreviewScale, ShrinksToTheCommittedPicture) {
    if (updatingGolden()) GTEST_SKIP() << "the Demo suite writes the pictures";
    expectGoldenPicture(kDemo, GetParam(), shrink(render(GetParam())), kPreviewTolerance);
}

INSTANTIATE_TEST_SUITE_P(ShowPreview, ShowAtPreviewScale, testing::ValuesIn(kMoments), momentName);
INSTANTIATE_TEST_SUITE_P(DemoPreview, DemoAtPreviewScale, testing::ValuesIn(kDemoMoments), momentName);

}  // namespace
