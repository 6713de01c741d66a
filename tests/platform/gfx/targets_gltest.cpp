// Copies between surfaces, reading a presented frame back (at once, and
// queued into system memory), and the R32F cube target.
#include <cmath>

#include "platform/gfx/gfx_fixture.h"
#include "scene/math3d.h"

namespace gfxtest {
namespace {

constexpr uint32_t kTopLeft = 0xFFFF0000u, kTopRight = 0xFF00FF00u, kBottomLeft = 0xFF0000FFu,
                   kBottomRight = 0xFFFFFFFFu;

uint32_t lerp(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        out |= static_cast<uint32_t>(std::lround(v)) << shift;
    }
    return out;
}

// A 2 x 2 target with one colour per pixel.
void paintQuadrants(IDirect3DDevice9* device, IDirect3DSurface9* surface) {
    device->SetRenderTarget(0, surface);
    const D3DRECT rects[4] = {{0, 0, 1, 1}, {1, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}};
    const uint32_t colours[4] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
    for (int i = 0; i < 4; ++i) device->Clear(1, &rects[i], D3DCLEAR_TARGET, colours[i], 1.0f, 0);
}

struct StretchCase {
    const char* name;
    D3DTEXTUREFILTERTYPE filter;
    uint32_t pixelOneZero;  // destination (1, 0) of the 2 x 2 -> 4 x 4 stretch
};
class Stretch : public GfxTestWithParam<StretchCase> {};

// NONE and POINT copy the nearest pixel, LINEAR mixes neighbours.
TEST_P(Stretch, EnlargingUsesTheFilter) {
    Target source(device, 2, 2), destination(device, 4, 4);
    paintQuadrants(device, source.surface);
    ASSERT_EQ(device->StretchRect(source.surface, nullptr, destination.surface, nullptr, GetParam().filter), S_OK);
    const Image image = readBack(destination.surface);
    EXPECT_TRUE(colourNear(image.at(0, 0), kTopLeft));
    EXPECT_TRUE(colourNear(image.at(3, 3), kBottomRight));
    EXPECT_TRUE(colourNear(image.at(1, 0), GetParam().pixelOneZero));
}

INSTANTIATE_TEST_SUITE_P(Gfx, Stretch,
                         ::testing::Values(StretchCase{"None", D3DTEXF_NONE, kTopLeft},
                                           StretchCase{"Point", D3DTEXF_POINT, kTopLeft},
                                           StretchCase{"Linear", D3DTEXF_LINEAR, lerp(kTopLeft, kTopRight, 0.25)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Rectangles are (left, top, right, bottom) with row 0 on top, and only the
// destination rectangle changes.
TEST_F(GfxTest, StretchRectCopiesBetweenRectangles) {
    Target source(device, 2, 2), destination(device, 4, 4);
    paintQuadrants(device, source.surface);
    device->SetRenderTarget(0, destination.surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const RECT from{1, 0, 2, 1}, to{2, 2, 4, 4};
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);  // StretchRect ignores the scissor
    const RECT scissor{0, 0, 1, 1};
    device->SetScissorRect(&scissor);
    ASSERT_EQ(device->StretchRect(source.surface, &from, destination.surface, &to, D3DTEXF_POINT), S_OK);
    const Image image = readBack(destination.surface);
    EXPECT_EQ(image.at(2, 2), kTopRight);
    EXPECT_EQ(image.at(3, 3), kTopRight);
    EXPECT_EQ(image.at(1, 1), 0xFF000000u);
    EXPECT_EQ(image.at(3, 1), 0xFF000000u);
}

TEST_F(GfxTest, StretchRectRefusesRectanglesOutsideTheSurfaces) {
    Target source(device, 2, 2), destination(device, 4, 4);
    const RECT outside{0, 0, 3, 1}, empty{1, 1, 1, 2};
    EXPECT_TRUE(FAILED(device->StretchRect(source.surface, &outside, destination.surface, nullptr, D3DTEXF_POINT)));
    EXPECT_TRUE(FAILED(device->StretchRect(source.surface, &empty, destination.surface, nullptr, D3DTEXF_POINT)));
    EXPECT_TRUE(FAILED(device->StretchRect(source.surface, nullptr, source.surface, nullptr, D3DTEXF_POINT)));
}

// Each frame is drawn into the back buffer, presented and read back at once,
// as a capture does: the read must see the frame just drawn, not the one
// before it, however far the rasterizer lags behind the calls.
TEST_F(GfxTest, BackBufferReadAfterPresentHoldsTheFrameJustDrawn) {
    showDiffuse(device);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (uint32_t frame = 0; frame < 40; ++frame) {
        device->SetRenderTarget(0, backBuffer);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // Full-screen layers keep the rasterizer busy; the last one is opaque.
        for (int layer = 0; layer < 8; ++layer) drawScreenRect(device, 0, 0, 1024, 768, 0x80FFFFFFu);
        const uint32_t colour = 0xFF000000u | (frame * 6) << 16 | (255 - frame * 6);
        drawScreenRect(device, 0, 0, 1024, 768, colour);
        device->Present(nullptr, nullptr, nullptr, nullptr);
        const Image image = readBack(backBuffer);
        ASSERT_EQ(image.width, 1024u);
        ASSERT_EQ(image.at(512, 384), colour) << "frame " << frame;
    }
}

// A system-memory surface the size and format of the back buffer.
struct SystemMemorySurface {
    IDirect3DSurface9* surface = nullptr;
    SystemMemorySurface(IDirect3DDevice9* device, IDirect3DSurface9* like) {
        D3DSURFACE_DESC desc{};
        like->GetDesc(&desc);
        device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &surface);
    }
    ~SystemMemorySurface() {
        if (surface != nullptr) surface->Release();
    }
    SystemMemorySurface(const SystemMemorySurface&) = delete;
    SystemMemorySurface& operator=(const SystemMemorySurface&) = delete;
};

// The capture's read-back: frame n is copied behind its drawing into one of
// two surfaces and taken only after frame n + 1 has been drawn over the back
// buffer. The copy must hold frame n: not the frame before, however far the
// rasterizer lags, and not the next one drawn before the lock.
TEST_F(GfxTest, RenderTargetDataHoldsTheFrameItWasQueuedAfter) {
    SystemMemorySurface copies[2] = {{device, backBuffer}, {device, backBuffer}};
    ASSERT_NE(copies[0].surface, nullptr);
    ASSERT_NE(copies[1].surface, nullptr);
    showDiffuse(device);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const auto colourOf = [](uint32_t frame) { return 0xFF000000u | (frame * 6) << 16 | (255 - frame * 6); };
    constexpr uint32_t kFrames = 40;
    for (uint32_t frame = 0; frame <= kFrames; ++frame) {
        if (frame < kFrames) {
            device->SetRenderTarget(0, backBuffer);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            for (int layer = 0; layer < 8; ++layer) drawScreenRect(device, 0, 0, 1024, 768, 0x80FFFFFFu);
            drawScreenRect(device, 0, 0, 1024, 768, colourOf(frame));
            device->Present(nullptr, nullptr, nullptr, nullptr);
            ASSERT_EQ(device->GetRenderTargetData(backBuffer, copies[frame % 2].surface), S_OK);
        }
        if (frame == 0) continue;
        const Image image = readBack(copies[(frame - 1) % 2].surface);
        ASSERT_EQ(image.width, 1024u);
        ASSERT_EQ(image.at(512, 384), colourOf(frame - 1)) << "frame " << frame - 1;
        ASSERT_EQ(image.at(0, 767), colourOf(frame - 1)) << "frame " << frame - 1;
    }
}

TEST_F(GfxTest, RenderTargetDataNeedsASystemMemorySurfaceOfTheTargetsSizeAndFormat) {
    Target target(device, 4, 4), otherTarget(device, 4, 4);
    IDirect3DSurface9* small = nullptr;
    IDirect3DSurface9* otherFormat = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small), S_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_R32F, D3DPOOL_SYSTEMMEM, &otherFormat), S_OK);
    EXPECT_EQ(device->GetRenderTargetData(target.surface, small), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTargetData(target.surface, otherFormat), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTargetData(target.surface, otherTarget.surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTargetData(small, target.surface), D3DERR_INVALIDCALL);
    IDirect3DSurface9* inVideoMemory = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &inVideoMemory),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(inVideoMemory, nullptr);
    small->Release();
    otherFormat->Release();
}

// --- The R32F cube ------------------------------------------------------------


// Left-handed look-at from the origin and a 90-degree square projection, row vectors.
D3DMATRIX faceViewProjection(Vec3 d, Vec3 up) {
    const Vec3 z = d, x = cross(up, z), y = cross(z, x);
    D3DMATRIX view{{{x.x, y.x, z.x, 0}, {x.y, y.y, z.y, 0}, {x.z, y.z, z.z, 0}, {0, 0, 0, 1}}};
    const float zn = 0.01f, zf = 1000.0f;
    D3DMATRIX projection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, zf / (zf - zn), 1}, {0, 0, -zn * zf / (zf - zn), 0}}};
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += view.m[i][k] * projection.m[k][j];
    return r;
}

struct Face {
    Vec3 d, up;
};
// The cube-face views the shadow pass uses.
constexpr Face kFaces[6] = {{{1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
                            {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};

constexpr const char* kTransformVS =
    "layout(location = POSITION0) in vec3 position;\n"
    "uniform vec4 c[4];\n"
    "void main() { vec4 p = vec4(position, 1.0);\n"
    "  oPos = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3])); }\n";
constexpr const char* kConstantPS = "uniform vec4 c[1];\nvoid main() { oC0 = c[0]; }\n";
constexpr const char* kSampleCubePS =
    "uniform vec4 c[1];\nuniform samplerCube s0;\nvoid main() { oC0 = texture(s0, c[0].xyz); }\n";

class CubeTarget : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                              D3DDECL_END()};
        ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), S_OK);
        ASSERT_EQ(device->CreateVertexShader(kTransformVS, &transformVS), S_OK);
        ASSERT_EQ(device->CreatePixelShader(kConstantPS, &constantPS), S_OK);
        ASSERT_EQ(device->CreateVertexShader(kPassVS, &passVS), S_OK);
        ASSERT_EQ(device->CreatePixelShader(kSampleCubePS, &sampleCubePS), S_OK);
        ASSERT_EQ(device->CreateCubeTexture(64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &cube, nullptr),
                  S_OK);
        ASSERT_EQ(device->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr),
                  S_OK);
    }
    void TearDown() override {
        for (IUnknown* o : std::initializer_list<IUnknown*>{declaration, transformVS, constantPS, passVS, sampleCubePS,
                                                            cube, depth}) {
            if (o != nullptr) o->Release();
        }
        GfxTest::TearDown();
    }

    // The cube's value in a direction, through a pixel shader, as red 0..255.
    uint32_t sample(Vec3 direction) {
        Target target(device, 4, 4);
        device->SetRenderTarget(0, target.surface);
        device->SetDepthStencilSurface(nullptr);
        device->SetVertexShader(passVS);
        device->SetPixelShader(sampleCubePS);
        device->SetTexture(0, cube);
        const float where[4] = {direction.x, direction.y, direction.z, 0};
        device->SetPixelShaderConstantF(0, where, 1);
        const float quad[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
        return readBack(target.surface).at(1, 1);
    }

    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* transformVS = nullptr;
    IDirect3DPixelShader9* constantPS = nullptr;
    IDirect3DVertexShader9* passVS = nullptr;
    IDirect3DPixelShader9* sampleCubePS = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    IDirect3DSurface9* depth = nullptr;
};

// Each face gets a patch of geometry in its up-and-right quarter, drawn with
// that face's view; sampling the cube towards the patch finds it again, and
// the other three quarters of the face keep the clear value.
TEST_F(CubeTarget, GeometryDrawnThroughEachFaceViewIsFoundInItsDirection) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetVertexDeclaration(declaration);
    device->SetDepthStencilSurface(depth);
    for (int f = 0; f < 6; ++f) {
        IDirect3DSurface9* face = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(f), 0, &face), S_OK);
        device->SetRenderTarget(0, face);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        const D3DMATRIX m = faceViewProjection(kFaces[f].d, kFaces[f].up);
        float columns[16];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) columns[i * 4 + j] = m.m[j][i];
        device->SetVertexShader(transformVS);
        device->SetPixelShader(constantPS);
        device->SetVertexShaderConstantF(0, columns, 4);
        const float value[4] = {(f + 1) / 8.0f, 0, 0, 0};
        device->SetPixelShaderConstantF(0, value, 1);
        const Vec3 d = kFaces[f].d, u = kFaces[f].up, r = cross(u, d);
        Vec3 corners[4];
        const float a[4][2] = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}, {0.9f, 0.9f}};
        for (int i = 0; i < 4; ++i) corners[i] = d + a[i][0] * u + a[i][1] * r;
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(Vec3));
        face->Release();
    }
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    for (int f = 0; f < 6; ++f) {
        const Vec3 d = kFaces[f].d, u = kFaces[f].up, r = cross(u, d);
        const uint32_t marked = 0xFF00FFFFu | static_cast<uint32_t>(std::lround((f + 1) / 8.0 * 255)) << 16;
        EXPECT_TRUE(colourNear(sample(d + 0.5f * u + 0.5f * r), marked)) << "face " << f;
        // R32F samples as (r, 1, 1, 1).
        EXPECT_TRUE(colourNear(sample(d + -0.5f * u + 0.5f * r), 0xFF00FFFFu)) << "face " << f << " below";
        EXPECT_TRUE(colourNear(sample(d + 0.5f * u + -0.5f * r), 0xFF00FFFFu)) << "face " << f << " left";
    }
}

// A clear of an R32F face stores the colour's red channel as a float.
TEST_F(CubeTarget, ClearWritesTheRedChannel) {
    IDirect3DSurface9* face = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0, &face), S_OK);
    device->SetRenderTarget(0, face);
    device->SetDepthStencilSurface(depth);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x43C80000u, 1.0f, 0);
    face->Release();
    device->SetVertexDeclaration(declaration);
    EXPECT_TRUE(colourNear(sample({1, 0, 0}), 0xFFC8FFFFu));
}

}  // namespace
}  // namespace gfxtest
