// The device's start-up objects, their messages when creation fails, and release.
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "platform/message_box.h"
#include "render/device.h"
#include "render/drawn_size.h"
#include "support/gfx_test_device.h"

namespace {

using namespace platform;
using gfxtest::colourNear;
using gfxtest::readBack;

// Captures message boxes and makes the chosen call of one operation fail.
class DeviceStartup : public ::testing::Test {
protected:
    void SetUp() override {
        // Caption and text are joined, so one comparison checks both. The sink captures this
        // fixture, so TearDown has to take it out again.
        setMessageBoxSink([this](const std::string& text, const std::string& caption) {
            messages.push_back(caption + ": " + text);
        });
    }
    // Everything undone here is global and would leak into the next test. Some tests have already
    // released the device by now, so releaseDevice has to cope with nothing being left.
    void TearDown() override {
        releaseDevice();
        drawnSize = drawnSizeAt(1);
        gfx::setFailureHook({});
        setMessageBoxSink({});
    }
    // Fails exactly one call, counted from 1 among calls of the same name. The count moves only
    // when the name matches: for CreateTexture and 2, the first CreateTexture passes, the second
    // fails and later ones pass again. The hook keeps its own copy of the name and its own count.
    void failCall(const char* operation, int call) {
        gfx::setFailureHook([operation = std::string(operation), call, seen = 0](const char* name) mutable {
            return operation == name && ++seen == call;
        });
    }

    std::vector<std::string> messages;
};

TEST_F(DeviceStartup, CreatesEveryObjectWithoutAMessage) {
    ASSERT_TRUE(createDevice(gfxtest::testWindow()));
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(savedStateBlock, nullptr);
    EXPECT_NE(screenVertexBuffer2, nullptr);
    EXPECT_EQ(pointStretchFilter, static_cast<uint32_t>(D3DTEXF_POINT));
    EXPECT_EQ(linearStretchFilter, static_cast<uint32_t>(D3DTEXF_LINEAR));
}

// Sizes at the picture's full size: at a preview scale every surface but
// the glow and streak targets (which stay 256 x 256) is that divided by the
// scale.
struct SurfaceCase {
    const char* name;
    // The address of the global pointer, not its value: the table of cases is built before a
    // device exists, and each createDevice stores a new surface there.
    IDirect3DSurface9** surface;
    UINT width, height;
    D3DFORMAT format;
    // Only the render target and depth-stencil bits are compared.
    DWORD usage;
};
// DeviceStartup already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DeviceSurfaces : public DeviceStartup, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(DeviceSurfaces, SurfaceHasItsSizeFormatAndUsageAtEveryPreviewScale) {
    const SurfaceCase& c = GetParam();
    for (uint32_t scale : kPreviewScales) {
        // Set before createDevice, which takes the sizes of its surfaces from it.
        drawnSize = drawnSizeAt(scale);
        ASSERT_TRUE(createDevice(gfxtest::testWindow())) << scale;
        ASSERT_NE(*c.surface, nullptr);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ((*c.surface)->GetDesc(&desc), S_OK);
        // Decided by the full width in the table, not by the width that was made. At scale 4 a
        // 1024 target comes out 256 wide and is still a divided one, while a 256 target keeps its
        // size.
        const UINT divisor = c.width == kSmallTargetSize ? 1 : scale;
        EXPECT_EQ(desc.Width, c.width / divisor) << scale;
        EXPECT_EQ(desc.Height, c.height / divisor) << scale;
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL), c.usage);
        // Each scale starts without a device. If an assertion leaves the loop early, TearDown does
        // the release.
        releaseDevice();
    }
}

// Each case is named after its surface, so a failure tells which one is wrong. Note that
// sceneRenderBackbuffer is a depth-stencil surface, not a colour target.
INSTANTIATE_TEST_SUITE_P(
    Device, DeviceSurfaces,
    ::testing::Values(
        SurfaceCase{"sceneRenderTarget", &sceneRenderTarget, 1024, 1024, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET},
        SurfaceCase{"accumulationSurface", &accumulationSurface, 1024, 1024, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET},
        SurfaceCase{"accumulationHelperSurface", &accumulationHelperSurface, 1024, 1024, D3DFMT_A8R8G8B8,
                    D3DUSAGE_RENDERTARGET},
        SurfaceCase{"blurText1Surface", &blurText1Surface, 256, 256, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET},
        SurfaceCase{"blurText2Surface", &blurText2Surface, 256, 256, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET},
        SurfaceCase{"glowText1Surface", &glowText1Surface, 256, 256, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET},
        SurfaceCase{"glowText2Surface", &glowText2Surface, 256, 256, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET},
        SurfaceCase{"sceneRenderBackbuffer", &sceneRenderBackbuffer, 1024, 1024, D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL},
        SurfaceCase{"mainRenderTarget", &mainRenderTarget, kScreenWidth, kScreenHeight, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET},
        SurfaceCase{"mainDepthStencil", &mainDepthStencil, kScreenWidth, kScreenHeight, D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL},
        SurfaceCase{"depthShadowMap", &depthShadowMap, 512, 512, D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceStartup, ShadowCubeIsAnR32FTargetOfEdge512AtTheFullSize) {
    for (uint32_t scale : kPreviewScales) {
        drawnSize = drawnSizeAt(scale);
        ASSERT_TRUE(createDevice(gfxtest::testWindow())) << scale;
        D3DSURFACE_DESC desc{};
        // Faces of a cube texture are square, so the width alone gives the edge: 512, 256 and 128
        // at scales 1, 2 and 4.
        ASSERT_EQ(shadowTexture->GetLevelDesc(0, &desc), S_OK);
        EXPECT_EQ(desc.Format, D3DFMT_R32F);
        EXPECT_EQ(desc.Width, 512u / scale);
        EXPECT_EQ(shadowTexture->GetLevelCount(), 1u);
        releaseDevice();
    }
}

// Start-up leaves the back buffer as the target, the default sampler and
// render states set, and the accumulation buffer transparent black.
TEST_F(DeviceStartup, DefaultStatesAndClearedAccumulation) {
    ASSERT_TRUE(createDevice(gfxtest::testWindow()));
    IDirect3DSurface9* current = nullptr;
    device->GetRenderTarget(0, &current);
    EXPECT_EQ(current, mainRenderTarget);
    // GetRenderTarget adds a reference. Without this release the surface would outlive
    // releaseDevice.
    current->Release();
    for (DWORD stage = 0; stage < 5; ++stage) {
        for (D3DSAMPLERSTATETYPE type : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER}) {
            // Zero is D3DTEXF_NONE, so a query that wrote nothing could not pass for linear.
            DWORD value = 0;
            device->GetSamplerState(stage, type, &value);
            EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR)) << "stage " << stage;
        }
        DWORD address = 0;
        device->GetSamplerState(stage, D3DSAMP_ADDRESSV, &address);
        EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_WRAP));
    }
    // Both start as 1, so that FALSE has to come from the device and not from the initial value.
    DWORD lighting = 1, stencil = 1;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    device->GetRenderState(D3DRS_STENCILENABLE, &stencil);
    EXPECT_EQ(lighting, static_cast<DWORD>(FALSE));
    EXPECT_EQ(stencil, static_cast<DWORD>(FALSE));
    const gfxtest::Image accumulation = readBack(accumulationSurface);
    int nonZero = 0;
    // Differing pixels are counted and checked once; an expectation for each would print up to a
    // million failures.
    for (uint32_t pixel : accumulation.pixels) nonZero += pixel != 0;
    EXPECT_EQ(nonZero, 0);
}

// The clip-space quad with its indices covers the whole target with v = 1
// at the bottom: a texture's top row lands in the target's top row.
TEST_F(DeviceStartup, ScreenQuadCoversTheTargetTopRowFirst) {
    ASSERT_TRUE(createDevice(gfxtest::testWindow()));
    // Two rows of two texels, top row first: opaque red above opaque blue.
    std::vector<uint32_t> texels = {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu};
    IDirect3DTexture9* texture = gfxtest::makeTexture(device, 2, 2, texels);
    // Start-up leaves linear filtering on, which would blend the two rows near the middle. Point
    // sampling keeps rows 127 and 128 pure, so exact colours can be compared.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    // Position takes 12 bytes, diffuse colour 4 and one texture coordinate pair 8, which gives the
    // stride of 24 passed below.
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetStreamSource(0, screenVertexBuffer, 0, 24);
    device->SetIndices(screenIndexBuffer);
    device->SetRenderTarget(0, glowText1Surface);
    // Four vertices and two triangles, so six indices are read.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), S_OK);
    const gfxtest::Image image = readBack(glowText1Surface);
    // Each texel row covers half of the 256 rows: red fills 0 to 127 and blue 128 to 255. The four
    // points lie on both sides of that edge and at the outer corners.
    EXPECT_EQ(image.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.at(255, 127), 0xFFFF0000u);
    EXPECT_EQ(image.at(0, 128), 0xFF0000FFu);
    EXPECT_EQ(image.at(255, 255), 0xFF0000FFu);
    // Drops the test's own reference; the device holds another while the texture is bound.
    texture->Release();
}

struct FailureCase {
    const char* operation;
    // Which call of the operation fails, counted from 1.
    int call;
    const char* message;  // empty: start-up fails without one
};
class DeviceFailures : public DeviceStartup, public ::testing::WithParamInterface<FailureCase> {};

// Each failing step shows its one message and fails start-up; releasing what
// was made before is safe and empties every pointer.
TEST_P(DeviceFailures, FailingStepShowsItsMessage) {
    const FailureCase& c = GetParam();
    // The hook has to be in place before createDevice, since its count starts with the first
    // matching call made after this.
    failCall(c.operation, c.call);
    EXPECT_FALSE(createDevice(gfxtest::testWindow()));
    if (c.message[0] == '\0') {
        EXPECT_TRUE(messages.empty());
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], std::string("ERROR: ") + c.message);
    }
    // Removed first, so that the release runs without forced failures.
    gfx::setFailureHook({});
    releaseDevice();
    // The list copies the pointers' values, so it has to be built after releaseDevice. The casts
    // give the different interface types one common type.
    for (const void* object : {static_cast<const void*>(direct3D), static_cast<const void*>(device),
                               static_cast<const void*>(sceneRenderTarget), static_cast<const void*>(shadowTexture),
                               static_cast<const void*>(screenIndexBuffer), static_cast<const void*>(blurText2)}) {
        EXPECT_EQ(object, nullptr);
    }
}

// The call numbers follow the order in which createDevice works, so moving a call there means
// renumbering rows here. The two orders differ: textures 4 and 5 are the blur pair and 6 and 7 the
// glow pair, while the surfaces are fetched glow first and blur after. The Lock rows are the ones
// that fail without a message.
INSTANTIATE_TEST_SUITE_P(
    Device, DeviceFailures,
    ::testing::Values(FailureCase{"Direct3DCreate9", 1, "Need direct3D9 to run.. sorry"},
                      FailureCase{"CheckDeviceFormat", 1, "Cannot find requested dept-stencil format...\n"},
                      FailureCase{"CheckDepthStencilMatch", 1, "Cannot find requested dept-stencil format...\n"},
                      FailureCase{"CreateDevice", 1, "Cannot create device with requested T&L Caps"},
                      FailureCase{"CreateTexture", 1, "Error creating sceneRenderTargetTexture"},
                      FailureCase{"CreateTexture", 2, "Error creating accumulationTexture"},
                      FailureCase{"CreateTexture", 3, "Error creating accumulationHelperTexture"},
                      FailureCase{"CreateTexture", 4, "Error creating blurText1"},
                      FailureCase{"CreateTexture", 5, "Error creating blurText2"},
                      FailureCase{"CreateTexture", 6, "Error creating glowText1"},
                      FailureCase{"CreateTexture", 7, "Error creating glowText2"},
                      FailureCase{"CreateDepthStencilSurface", 1, "Error creating sceneRenderBackbuffer"},
                      FailureCase{"GetSurfaceLevel", 1, "Error getting sceneRenderTarget"},
                      FailureCase{"GetSurfaceLevel", 2, "Error getting accumulationSurface"},
                      FailureCase{"GetSurfaceLevel", 3, "Error getting accumulationHelperSurface"},
                      FailureCase{"GetSurfaceLevel", 4, "Error getting glowText1Surface"},
                      FailureCase{"GetSurfaceLevel", 5, "Error getting glowText2Surface"},
                      FailureCase{"GetSurfaceLevel", 6, "Error getting blurText1Surface"},
                      FailureCase{"GetSurfaceLevel", 7, "Error getting blurText2Surface"},
                      FailureCase{"GetRenderTarget", 1, "Error getting mainRenderTarget"},
                      FailureCase{"GetDepthStencilSurface", 1, "Error getting mainRenderTarget"},
                      FailureCase{"CreateCubeTexture", 1, "Error creating shadowTexture"},
                      FailureCase{"CreateDepthStencilSurface", 2, "Error creating depthShadowMap"},
                      FailureCase{"CreateVertexBuffer", 1, "fucking error when creating screenVertexBuffer"},
                      FailureCase{"CreateVertexBuffer", 2, "fucking error when creating screenVertexBuffer2"},
                      FailureCase{"CreateIndexBuffer", 1, "fucking error when creating index buffer"},
                      FailureCase{"Lock", 1, ""}, FailureCase{"Lock", 2, ""}),
    [](const auto& info) {
        // Several rows share an operation, so the call number is what keeps names unique, as in
        // CreateTexture1 and CreateTexture2.
        return std::string(info.param.operation) + std::to_string(info.param.call);
    });

// The program ends start-up with exit code 1 after the message.
TEST_F(DeviceStartup, FailedCreationEndsStartUpWithExitCodeOne) {
    gfxtest::closeTestWindow();  // the program makes its own window
    // A step well into creation, so earlier objects already exist when start-up gives up.
    failCall("CreateCubeTexture", 1);
    ProgramOptions options;
    options.noIntro = true;
    EXPECT_EQ(runProgram(options, "ostrel"), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ERROR: Error creating shadowTexture");
    // Removes the window if the failed start left one, so that it does not stay open for later
    // tests.
    if (mainWindow != nullptr) DestroyWindow(mainWindow);
}

}  // namespace
