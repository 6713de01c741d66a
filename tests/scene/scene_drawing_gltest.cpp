#include "scene/scene_drawing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/texture_section.h"
#include "frame/frame.h"
#include "byte_writer.h"
#include "platform/media.h"
#include "render/device.h"
#include "render/layer_table.h"
#include "render/pass_states.h"
#include "render/shader_registers.h"
#include "render/shader_set.h"
#include "scene/scene.h"
#include "support/gfx_test_device.h"
#include "support/model_fixtures.h"
#include "support/mpeg_clip.h"
#include "support/program_graphics.h"
#include "support/scene_fixtures.h"
#include "support/state_recording_device.h"
#include "video/video_clips.h"

using namespace platform;

namespace {

// Texture numbers of the test's texture table.
constexpr uint32_t kWhite = 0;
constexpr uint32_t kGlowExcluded = 1;  // the glow layer number that keeps a subset out of the glow pass
constexpr uint32_t kFlatNormal = 2;
constexpr uint32_t kNoSpecular = 3;
constexpr uint32_t kGlowWhite = 4;
constexpr uint32_t kGrey = 5;  // 0x40 grey, opaque

constexpr int kViewSize = 256;  // the layer's viewport, square

// The camera at (0, 0, -3) looking along +z with y up; its view at z = 0
// spans about +-1.24 in x and y.
constexpr Vec3 kEye{0, 0, -3};

// Where a point of the plane z (in front of the camera) lands in the
// viewport, pixels from the top left.
int pixelX(float x, float z) { return static_cast<int>(kViewSize / 2 * (1 + 2.4142135f * x / (z - kEye.z))); }
int pixelY(float y, float z) { return static_cast<int>(kViewSize / 2 * (1 - 2.4142135f * y / (z - kEye.z))); }

// An axis-aligned rectangle in the plane z, facing the camera (clockwise
// as it sees it, so its face normal points to -z), with one lit subset
// whose diffuse maps are white, its normal map flat and its specular map
// black.
ObjectSpec rectangleSpec(float x0, float y0, float x1, float y1, float z, uint32_t vertexColour = 0x80FFFFFFu) {
    std::vector<MeshVertex> vertices = {vertexAt({x0, y0, z}, 0, 1), vertexAt({x1, y0, z}, 1, 1),
                                        vertexAt({x1, y1, z}, 1, 0), vertexAt({x0, y1, z}, 0, 0)};
    for (MeshVertex& v : vertices) v.diffuse = vertexColour;
    ObjectSpec object = meshSpec(vertices, {0, 2, 1, 0, 3, 2});
    SubsetMaterial& m = object.materials[0];
    m.layers[0].texture = kWhite;
    m.layers[1].texture = kWhite;
    m.layers[2].texture = kFlatNormal;
    m.layers[3].texture = kNoSpecular;
    m.layers[4].texture = kGlowExcluded;
    return object;
}

// A light-source object: a small square around the light's position whose
// vertex colour gives the light's colour and (alpha x 20) its range.
ObjectSpec lightSpec(uint32_t kind, Vec3 position, uint32_t vertexColour) {
    ObjectSpec object = rectangleSpec(position.x - 0.05f, position.y - 0.05f, position.x + 0.05f,
                                      position.y + 0.05f, position.z, vertexColour);
    object.materials[0].kind = kind;
    return object;
}

// A scene of own-model objects, every subset in the draw list in order.
SceneSpec sceneOf(const std::vector<ObjectSpec>& objects) {
    SceneSpec spec;
    spec.own.objects = objects;
    for (uint32_t i = 0; i < objects.size(); ++i) spec.drawItems.push_back(drawItem(0, i, 0));
    for (uint32_t i = 0; i < kSceneCameras; ++i) spec.cameraCurves.push_back(cameraCurve(kEye));
    return spec;
}

struct Rgba {
    int r, g, b, a;
};
Rgba channels(uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24)};
}

void expectRgb(uint32_t actual, Rgba expected, int tolerance, const char* where) {
    const Rgba a = channels(actual);
    EXPECT_NEAR(a.r, expected.r, tolerance) << where;
    EXPECT_NEAR(a.g, expected.g, tolerance) << where;
    EXPECT_NEAR(a.b, expected.b, tolerance) << where;
}

// The program's device, targets and shaders with a small texture table.
class SceneDrawing : public ProgramGraphics<> {
protected:
    static void SetUpTestSuite() {
        ProgramGraphics::SetUpTestSuite();
        if (!ready) return;
        const std::vector<uint32_t> white(4, 0xFFFFFFFFu);
        textureTable.textures[kWhite] = gfxtest::makeTexture(device, 2, 2, white);
        textureTable.textures[kGlowExcluded] = gfxtest::makeTexture(device, 2, 2, white);
        textureTable.textures[kFlatNormal] = gfxtest::makeTexture(device, 2, 2, std::vector<uint32_t>(4, 0xFF808000u));
        textureTable.textures[kNoSpecular] = gfxtest::makeTexture(device, 2, 2, std::vector<uint32_t>(4, 0u));
        textureTable.textures[kGlowWhite] = gfxtest::makeTexture(device, 2, 2, white);
        textureTable.textures[kGrey] = gfxtest::makeTexture(device, 2, 2, std::vector<uint32_t>(4, 0xFF404040u));
        textureTable.count = 6;
    }
    void SetUp() override {
        ASSERT_TRUE(ready);
        resetLayerTable();
        currentLayer = 0;
        LayerState& layer = layerTable[0];
        layer.viewportX = 0;
        layer.viewportY = 0;
        layer.viewportWidth = kViewSize;
        layer.viewportHeight = kViewSize;
    }

    // Loads the scene and makes it layer 0's, seen through its first camera.
    LayerState& showAsLayer(const SceneSpec& spec) {
        EXPECT_TRUE(loadSceneSpec(spec, *scene));
        LayerState& layer = layerTable[0];
        layer.scene = &*scene;
        layer.camera = &scene->cameras[0];
        return layer;
    }

    // Draws the scene as layer 0 (its scene passes, without the image
    // effects); the picture is the layer's viewport of the scene target.
    gfxtest::Image draw(const SceneSpec& spec, bool shadows = false) {
        LayerState& layer = showAsLayer(spec);
        layer.shadowsOn = shadows ? 1 : 0;
        drawLayerScene(layer, SceneAnimation::kToSceneTime);
        return gfxtest::readBack(sceneRenderTarget);
    }

    TestScene scene;
};

// Grey ambient 0x40 and a red point light straight in front of the centre
// of a white wall: the ambient pass and the light pass add up there.
TEST_F(SceneDrawing, AmbientAndPointLightAddUp) {
    const gfxtest::Image image = draw(sceneOf({rectangleSpec(-2, -2, 2, 2, 0),
                                              lightSpec(kSubsetAmbientLight, {5, 5, 5}, 0xFF404040u),
                                              lightSpec(kSubsetPointLight, {0, 0, -1}, 0xFFFF0000u)}));
    ASSERT_EQ(scene->lightCount, 2u);
    // Full diffuse term and no attenuation (range 20 > distance 1) at the centre.
    expectRgb(image.at(kViewSize / 2, kViewSize / 2), {255, 0x40, 0x40, 0}, 3, "centre of the wall");
    // At x = 1 the light comes in at 45 degrees: diffuse term cos 45.
    expectRgb(image.at(pixelX(1.0f, 0), kViewSize / 2), {0x40 + 180, 0x40, 0x40, 0}, 3, "wall at x = 1");
}

// The point light's own marker square sits between the camera and the wall
// and covers the centre of the picture; it is in the draw list but drawn in
// no pass, neither into colour nor into depth.
TEST_F(SceneDrawing, LightSourceSubsetsAreNeverDrawn) {
    ObjectSpec marker = lightSpec(kSubsetPointLight, {0, 0, -1}, 0xFF00FF00u);
    marker.vertices = rectangleSpec(-0.5f, -0.5f, 0.5f, 0.5f, -1).vertices;
    for (MeshVertex& v : marker.vertices) v.diffuse = 0xFF00FF00u;
    const gfxtest::Image image =
        draw(sceneOf({marker, lightSpec(kSubsetAmbientLight, {5, 5, 5}, 0xFF202020u), rectangleSpec(-2, -2, 2, 2, 0)}));
    // The wall behind the marker shows the ambient grey plus the green light.
    expectRgb(image.at(kViewSize / 2, kViewSize / 2), {0x20, 255, 0x20, 0}, 3, "wall behind the marker");
}

// A wall lit by a light at (1, 0, -1) with a small occluder between them at
// z = -0.5 casting its shadow on x, y in [-0.5, 0.5] of the wall.
SceneSpec shadowScene() {
    ObjectSpec occluder = rectangleSpec(0.25f, -0.25f, 0.75f, 0.25f, -0.5f);
    return sceneOf({rectangleSpec(-2, -2, 2, 2, 0), occluder, lightSpec(kSubsetPointLight, {1, 0, -1}, 0xFFFFFFFFu)});
}

// Wall points inside the shadow (seen past the occluder) and beside it.
constexpr float kShadowedX = -0.25f, kShadowedY = 0.0f;
constexpr float kLitX = -0.25f, kLitY = 0.8f;

TEST_F(SceneDrawing, ShadowCubeDarkensSurfacesBehindAnOccluder) {
    const gfxtest::Image image = draw(shadowScene(), true);
    const Rgba shadowed = channels(image.at(pixelX(kShadowedX, 0), pixelY(kShadowedY, 0)));
    const Rgba lit = channels(image.at(pixelX(kLitX, 0), pixelY(kLitY, 0)));
    EXPECT_LE(shadowed.r, 2);
    EXPECT_GT(lit.r, 100);
    // The occluder itself faces the light and stays lit.
    EXPECT_GT(channels(image.at(pixelX(0.5f, -0.5f), pixelY(0, -0.5f))).r, 100);
}

TEST_F(SceneDrawing, WithoutShadowsTheSameSurfaceIsLit) {
    const gfxtest::Image image = draw(shadowScene(), false);
    EXPECT_GT(channels(image.at(pixelX(kShadowedX, 0), pixelY(kShadowedY, 0))).r, 100);
}

// The glow-source pass adds the glow map of layer 4, except for subsets
// whose glow layer names texture 1.
TEST_F(SceneDrawing, GlowTextureOneKeepsASubsetOutOfTheGlowPass) {
    ObjectSpec glowing = rectangleSpec(-1, -1, 0, 1, 0);
    glowing.materials[0].layers[4].texture = kGlowWhite;
    const ObjectSpec excluded = rectangleSpec(0, -1, 1, 1, 0);  // glow layer texture 1, a white map too
    layerTable[0].glowOn = 1;
    const gfxtest::Image image = draw(sceneOf({glowing, excluded}));
    const int y = kViewSize / 2;
    EXPECT_TRUE(gfxtest::colourNear(image.at(pixelX(-0.5f, 0), y), 0xFFFFFFFFu)) << "glowing subset";
    EXPECT_TRUE(gfxtest::colourNear(image.at(pixelX(0.5f, 0), y), 0x00000000u)) << "excluded subset";
}

// After the lighting passes the layer's image effects bind their own
// streams, indices and constants. The alpha-object pass then adds each
// opaque lit subset's vertex alpha into the target's alpha, even when its
// first subset belongs to the object the lighting passes drew last.
TEST_F(SceneDrawing, AlphaObjectPassAddsVertexAlphaOfOpaqueLitSubsets) {
    const ObjectSpec surfaces = rectangleSpec(-1, -1, 0, 1, 0, 0x80FFFFFFu);
    const SceneSpec spec = sceneOf({lightSpec(kSubsetAmbientLight, {5, 5, 5}, 0xFF404040u), surfaces});
    const gfxtest::Image lighting = draw(spec);
    const int y = kViewSize / 2;
    ASSERT_EQ(channels(lighting.at(pixelX(-0.5f, 0), y)).a, 0);

    // What an image effect leaves behind.
    device->SetStreamSource(0, screenVertexBuffer, 0, 24);
    device->SetIndices(screenIndexBuffer);
    const float zeros[16] = {};
    device->SetVertexShaderConstantF(vertexRegister::mWVP, zeros, 4);
    DrawAlphaObjectPass(*scene);
    const gfxtest::Image image = gfxtest::readBack(sceneRenderTarget);
    const Rgba object = channels(image.at(pixelX(-0.5f, 0), y));
    EXPECT_NEAR(object.a, 0x80, 2);
    EXPECT_NEAR(object.g, 0x40, 3) << "the pass adds no colour";
    EXPECT_EQ(channels(image.at(pixelX(0.5f, 0), y)).a, 0) << "background";
}

// Transparent and unlit subsets stay out of the alpha-object pass.
TEST_F(SceneDrawing, AlphaObjectPassSkipsTransparentAndUnlitSubsets) {
    ObjectSpec transparent = rectangleSpec(-1, -1, 0, 1, 0);
    transparent.materials[0].transparent = 1;
    transparent.materials[0].srcBlend = D3DBLEND_ONE;
    transparent.materials[0].destBlend = D3DBLEND_ONE;
    transparent.vertices[0].diffuse = transparent.vertices[1].diffuse = transparent.vertices[2].diffuse =
        transparent.vertices[3].diffuse = 0x00FFFFFFu;  // adds no alpha in the ambient pass either
    ObjectSpec unlit = rectangleSpec(0, -1, 1, 1, 0);
    unlit.materials[0].lit = 0;
    draw(sceneOf({lightSpec(kSubsetAmbientLight, {5, 5, 5}, 0xFF404040u), unlit, transparent}));
    DrawAlphaObjectPass(*scene);
    const gfxtest::Image image = gfxtest::readBack(sceneRenderTarget);
    const int y = kViewSize / 2;
    EXPECT_EQ(channels(image.at(pixelX(-0.5f, 0), y)).a, 0) << "transparent";
    EXPECT_EQ(channels(image.at(pixelX(0.5f, 0), y)).a, 0) << "unlit";
    // Both were drawn in the ambient pass.
    EXPECT_GT(channels(image.at(pixelX(-0.5f, 0), y)).g, 0x30);
    EXPECT_GT(channels(image.at(pixelX(0.5f, 0), y)).g, 0xF0) << "unlit subsets take white, not the ambient colour";
}

// Layer 1's colour operation picks the pixel shader that combines the two
// diffuse maps: two 0x40 greys modulate to 0x10 and add to 0x80.
TEST_F(SceneDrawing, SecondLayerOperationSelectsThePixelShader) {
    ObjectSpec modulated = rectangleSpec(-1, -1, 0, 1, 0, 0xFFFFFFFFu);
    ObjectSpec added = rectangleSpec(0, -1, 1, 1, 0, 0xFFFFFFFFu);
    for (ObjectSpec* object : {&modulated, &added}) {
        object->materials[0].layers[0].texture = kGrey;
        object->materials[0].layers[1].texture = kGrey;
    }
    added.materials[0].layers[1].colourOp = D3DTOP_ADD;
    const gfxtest::Image image =
        draw(sceneOf({lightSpec(kSubsetAmbientLight, {5, 5, 5}, 0xFFFFFFFFu), modulated, added}));
    const int y = kViewSize / 2;
    expectRgb(image.at(pixelX(-0.5f, 0), y), {0x10, 0x10, 0x10, 0}, 2, "modulate");
    expectRgb(image.at(pixelX(0.5f, 0), y), {0x80, 0x80, 0x80, 0}, 2, "add");
}

// Without shadows no cube face is rendered: the distance map keeps what it
// held; with shadows the face toward the wall holds squared distances.
TEST_F(SceneDrawing, ShadowCubeIsRenderedOnlyWithShadowsOn) {
    IDirect3DSurface9* face = nullptr;
    ASSERT_GE(shadowTexture->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_Z, 0, &face), 0);
    device->SetRenderTarget(0, face);
    device->SetDepthStencilSurface(depthShadowMap);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0x80, 0, 0), 1.0f, 0);
    const uint32_t cleared = gfxtest::readBack(face).at(256, 256);
    draw(shadowScene(), false);
    const uint32_t untouched = gfxtest::readBack(face).at(256, 256);
    draw(shadowScene(), true);
    const uint32_t written = gfxtest::readBack(face).at(256, 256);
    face->Release();
    EXPECT_EQ(untouched, cleared);
    // The light is 1 in front of the wall: the centre of the +z face sees it
    // at a squared distance of 1 (the occluder is off to the side).
    EXPECT_NEAR(std::bit_cast<float>(written), 1.0f, 0.01f);
}

// A diffuse layer with isVideo names a clip slot and shows the frame its
// clip last copied. The wall on the left binds table texture 0 and the one
// on the right clip 0: the same number, so the video flag alone must make
// the second bind.
TEST_F(SceneDrawing, VideoLayerBindsTheClipsFrameTexture) {
    // Clip 0 on the frame clock, released and back on the wall clock at the end.
    struct FrameClockClip {
        FrameClockClip() {
            UseMediaFrameClock(true);
            SetMediaFrameClock(0);
        }
        ~FrameClockClip() {
            ReleaseVideoClips();
            UseMediaFrameClock(false);
            std::filesystem::remove(path);
        }
        const std::string path =
            std::filesystem::temp_directory_path() / ("ostrel-scene-video-" + std::to_string(getpid()) + ".m1v");
    } clip;
    constexpr uint32_t kClipColour = 0x3070B0;
    ASSERT_TRUE(writeFile(clip.path, EncodeMpeg1Clip(64, 32, std::vector<ClipPicture>(2, {kClipColour, kClipColour}))));
    ASSERT_TRUE(LoadVideoClip(clip.path.c_str(), 0, device));
    PlayClip(0);
    SetMediaFrameClock(10);  // picture 0 is due
    ASSERT_EQ(RefreshVideoTexture(0), S_OK);

    ObjectSpec table = rectangleSpec(-1, -1, 0, 1, 0);
    ObjectSpec video = rectangleSpec(0, -1, 1, 1, 0);
    video.materials[0].layers[0].texture = 0;
    video.materials[0].layers[0].isVideo = 1;
    const gfxtest::Image image = draw(sceneOf({lightSpec(kSubsetAmbientLight, {5, 5, 5}, 0xFFFFFFFFu), table, video}));

    const int y = kViewSize / 2;
    expectRgb(image.at(pixelX(-0.5f, 0), y), {255, 255, 255, 0}, 3, "table texture 0");
    expectRgb(image.at(pixelX(0.5f, 0), y), {0x30, 0x70, 0xB0, 0}, 10, "clip 0");
}

// A video layer whose slot holds no clip binds no texture and draws black.
TEST_F(SceneDrawing, VideoLayerOfAnEmptySlotBindsNothing) {
    ObjectSpec video = rectangleSpec(-1, -1, 1, 1, 0);
    video.materials[0].layers[0].texture = 5;
    video.materials[0].layers[0].isVideo = 1;
    const gfxtest::Image image = draw(sceneOf({lightSpec(kSubsetAmbientLight, {5, 5, 5}, 0xFFFFFFFFu), video}));
    expectRgb(image.at(kViewSize / 2, kViewSize / 2), {0, 0, 0, 0}, 3, "empty slot 5");
}

// A scene without lights ends with its depth pass, whose colour writes are
// off; the streak after it must still write every channel. A black ambient
// light adds nothing to the picture, so with it the same scene streaks alike
// (black, with the streak's alpha).
TEST_F(SceneDrawing, ImageEffectsAfterASceneWithoutLightsWriteEveryChannel) {
    layerTable[0].streakOn = 1;
    layerTable[0].streakAmount = 2.0f;
    const auto streaked = [&](const std::vector<ObjectSpec>& objects) {
        drawLayer(showAsLayer(sceneOf(objects)), SceneAnimation::kToSceneTime);
        return gfxtest::readBack(sceneRenderTarget);
    };
    const gfxtest::Image withoutLights = streaked({rectangleSpec(-2, -2, 2, 2, 0)});
    const gfxtest::Image blackAmbient =
        streaked({rectangleSpec(-2, -2, 2, 2, 0), lightSpec(kSubsetAmbientLight, {5, 5, 5}, 0xFF000000u)});
    ASSERT_NE(blackAmbient.at(kViewSize / 2, kViewSize / 2) >> 24, 0u) << "the streak writes alpha";
    ASSERT_EQ(withoutLights.pixels.size(), blackAmbient.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < withoutLights.pixels.size(); ++i) {
        differing += withoutLights.pixels[i] != blackAmbient.pixels[i];
    }
    EXPECT_EQ(differing, 0u) << "pixels of the scene target";
}

// What the device held when a pass ended its drawing (at its EndScene).
struct PassSnapshot {
    int32_t pass;
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
    IDirect3DVertexDeclaration9* declaration;
    IDirect3DVertexBuffer9* tangentStream;
    IDirect3DBaseTexture9* textures[kPassStages];
    DWORD alphaBlend, sourceBlend, destinationBlend, colourWrites, depthTest, depthWrite, shadeMode;
    DWORD colourOps[kPassStages], alphaOps[kPassStages];
};

PassSnapshot snapshot(StateRecordingDevice& recorder) {
    PassSnapshot s{};
    s.pass = currentPass;
    s.vertexShader = recorder.vertexShader;
    s.pixelShader = recorder.pixelShader;
    s.declaration = recorder.declaration;
    s.tangentStream = recorder.streams[1];
    for (DWORD stage = 0; stage < kPassStages; ++stage) {
        s.textures[stage] = recorder.textures[stage];
        s.colourOps[stage] = recorder.stageState(stage, D3DTSS_COLOROP);
        s.alphaOps[stage] = recorder.stageState(stage, D3DTSS_ALPHAOP);
    }
    s.alphaBlend = recorder.renderState(D3DRS_ALPHABLENDENABLE);
    s.sourceBlend = recorder.renderState(D3DRS_SRCBLEND);
    s.destinationBlend = recorder.renderState(D3DRS_DESTBLEND);
    s.colourWrites = recorder.renderState(D3DRS_COLORWRITEENABLE);
    s.depthTest = recorder.renderState(D3DRS_ZENABLE);
    s.depthWrite = recorder.renderState(D3DRS_ZWRITEENABLE);
    s.shadeMode = recorder.renderState(D3DRS_SHADEMODE);
    return s;
}

void expectStateOfRow(const PassSnapshot& s, bool shadows) {
    const PassState& row = passState(s.pass);
    ASSERT_EQ(row.pass, s.pass) << "a pass without a row";
    SCOPED_TRACE(row.name);
    // A scene pass states all of its state but the alpha objects' depth use.
    ASSERT_TRUE(row.program && row.alphaBlend && row.blend && row.colourWrites && row.shadeMode);
    EXPECT_EQ(s.vertexShader, *row.program->vertexShader);
    EXPECT_EQ(s.declaration, *row.program->declaration);
    EXPECT_EQ(s.pixelShader, passPixelShader(row, 0, shadows));
    EXPECT_EQ(s.tangentStream == nullptr, row.unbindsTangents);
    EXPECT_EQ(s.alphaBlend, static_cast<DWORD>(*row.alphaBlend));
    EXPECT_EQ(s.sourceBlend, row.blend->source);
    EXPECT_EQ(s.destinationBlend, row.blend->destination);
    EXPECT_EQ(s.colourWrites, *row.colourWrites);
    if (row.depth != DepthUse::kKept) {
        EXPECT_EQ(s.depthTest, static_cast<DWORD>(TRUE));
        EXPECT_EQ(s.depthWrite, static_cast<DWORD>(row.depth == DepthUse::kTestAndWrite ? TRUE : FALSE));
    }
    EXPECT_EQ(s.shadeMode, *row.shadeMode);
    for (DWORD stage = 0; stage < kPassStages; ++stage) {
        EXPECT_EQ(s.colourOps[stage], row.stages[stage].colour) << "stage " << stage;
        EXPECT_EQ(s.alphaOps[stage], row.stages[stage].alpha) << "stage " << stage;
        if (row.emptyStages & (1u << stage)) {
            EXPECT_EQ(s.textures[stage], nullptr) << "stage " << stage;
        }
    }
    if (row.distanceCube) {
        EXPECT_EQ(s.textures[kPassStages - 1], shadowTexture);
    }
}

// A scene in which every pass draws a subset: each pass ends with the
// device in the state its row declares, whatever the pass before it left,
// and the passes run in the order of the rows.
TEST_F(SceneDrawing, EveryPassDrawsInTheStateOfItsRow) {
    ObjectSpec wall = rectangleSpec(-2, -2, 2, 2, 0);
    wall.materials[0].layers[4].texture = kGlowWhite;
    const SceneSpec spec = sceneOf({wall, lightSpec(kSubsetAmbientLight, {5, 5, 5}, 0xFF404040u),
                                    lightSpec(kSubsetPointLight, {0, 0, -1}, 0xFFFF0000u)});
    layerTable[0].glowOn = 1;
    for (const bool shadows : {true, false}) {
        SCOPED_TRACE(shadows ? "with shadows" : "without shadows");
        std::vector<PassSnapshot> seen;
        {
            StateRecordingDevice recorder;
            recorder.onEndScene = [&] { seen.push_back(snapshot(recorder)); };
            draw(spec, shadows);
            DrawAlphaObjectPass(*scene);
        }
        std::vector<int32_t> order;
        for (const PassSnapshot& s : seen) {
            expectStateOfRow(s, shadows);
            if (order.empty() || order.back() != s.pass) order.push_back(s.pass);
        }
        std::vector<int32_t> rows;
        for (const PassState& row : kPassStates) {
            if (row.pass <= kPassAlphaObject && (shadows || row.pass != kPassShadowMap)) rows.push_back(row.pass);
        }
        EXPECT_EQ(order, rows);
    }
}

}  // namespace
