#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/d3d9.h"
#include "render/device.h"
#include "render/screen_vertex.h"
#include "render/shader_set.h"
#include "scene/mesh_records.h"
#include "support/gfx_test_device.h"

// A device (on the tests' window) with the shader set created, for drawing
// single shaders onto tiny targets with known inputs and reading the pixels
// back. Each test gets default drawing states: no depth, no blending, no
// culling, point sampling on stages 0 to 4, and releases what it made.
namespace shader_test {

using namespace platform;

// The mesh vertex records the declarations read (streams 0 and 1).
using ::MeshVertex;
using ::VertexTangents;

// The clip-space quad vertex of the post effects.
using ::ClipSpaceVertex;

struct Vec3 {
    float x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(float s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalize(Vec3 a) { return (1.0f / length(a)) * a; }
inline float saturate(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

struct Colour {
    float r, g, b, a;
};
// An A8R8G8B8 value as the shaders see it.
inline Colour unpack(uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            (argb >> 24) / 255.0f};
}
// What an 8-bit target keeps of a shader output.
inline Colour clamped(Colour c) { return {saturate(c.r), saturate(c.g), saturate(c.b), saturate(c.a)}; }

// A row-major 4 x 4 matrix used with row vectors, as the callers keep them;
// the registers get its columns.
struct Matrix {
    float m[4][4];
};
inline Matrix identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }
inline std::vector<float> columns(const Matrix& matrix, int count) {
    std::vector<float> out;
    for (int column = 0; column < count; ++column) {
        for (int row = 0; row < 4; ++row) out.push_back(matrix.m[row][column]);
    }
    return out;
}
inline Vec3 transformPoint(const Matrix& m, Vec3 p) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}
inline Vec3 transformDirection(const Matrix& m, Vec3 v) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// The colour of two diffuse maps for a pixel shader variant:
// D1·D2, 2·D1·D2, 4·D1·D2, D1+D2, D1+D2−0.5, 2(D1+D2−0.5), D1−D2, D1·D1.a + D2·(1−D1.a).
inline Vec3 combineDiffuse(int variant, Colour d1, Colour d2) {
    const Vec3 a{d1.r, d1.g, d1.b};
    const Vec3 b{d2.r, d2.g, d2.b};
    const Vec3 half{0.5f, 0.5f, 0.5f};
    switch (variant) {
        case 1: return 2.0f * Vec3{a.x * b.x, a.y * b.y, a.z * b.z};
        case 2: return 4.0f * Vec3{a.x * b.x, a.y * b.y, a.z * b.z};
        case 3: return a + b;
        case 4: return a + b - half;
        case 5: return 2.0f * (a + b - half);
        case 6: return a - b;
        case 7: return d1.a * a + (1.0f - d1.a) * b;
        default: return Vec3{a.x * b.x, a.y * b.y, a.z * b.z};
    }
}

// Where D3D samples pixel (x, y) of a width x height target, in clip space:
// pixel centres sit on integer coordinates, row 0 at the top.
inline float clipX(int x, int width) { return 2.0f * x / width - 1.0f; }
inline float clipY(int y, int height) { return 1.0f - 2.0f * y / height; }

class ShaderDevice : public testing::Test {
protected:
    static void SetUpTestSuite() {
        holder_ = new gfxtest::DeviceHolder();
        ASSERT_NE(holder_->device, nullptr);
        direct3D = holder_->direct3D;
        device = holder_->device;
        shaderSetCreated_ = createShaderSet();
    }

    static void TearDownTestSuite() {
        releaseShaderSet();
        device = nullptr;
        direct3D = nullptr;
        delete holder_;
        holder_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(shaderSetCreated_);
        device->SetDepthStencilSurface(nullptr);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        for (DWORD stage = 0; stage < 5; ++stage) {
            device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            device->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
            device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
            device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
            device->SetTexture(stage, nullptr);
        }
        device->SetStreamSource(1, nullptr, 0, 0);
    }

    void TearDown() override {
        device->SetRenderTarget(0, backBuffer());
        for (DWORD stage = 0; stage < 5; ++stage) device->SetTexture(stage, nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetStreamSource(1, nullptr, 0, 0);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        for (IUnknown* object : objects_) object->Release();
        objects_.clear();
    }

    template <typename Object>
    Object* keep(Object* object) {
        if (object != nullptr) objects_.push_back(object);
        return object;
    }

    IDirect3DSurface9* backBuffer() {
        IDirect3DSurface9* surface = nullptr;
        device->GetRenderTarget(0, &surface);
        return keep(surface);
    }

    // A managed texture of width x height A8R8G8B8 texels, row 0 first.
    IDirect3DTexture9* texture(int width, int height, const std::vector<uint32_t>& argb) {
        IDirect3DTexture9* texture = keep(gfxtest::makeTexture(device, width, height, argb));
        EXPECT_NE(texture, nullptr);
        return texture;
    }

    // A render-target texture, made render target 0; its level-0 surface.
    IDirect3DSurface9* target(int width, int height, D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_GE(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture),
                  0);
        if (texture == nullptr) return nullptr;
        keep(texture);
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        keep(surface);
        device->SetRenderTarget(0, surface);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0x11, 0x22, 0x33, 0x44), 1.0f, 0);
        return surface;
    }

    IDirect3DVertexBuffer9* buffer(const void* data, size_t size) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_GE(device->CreateVertexBuffer(static_cast<UINT>(size), 0, 0, D3DPOOL_MANAGED, &buffer), 0);
        if (buffer == nullptr) return nullptr;
        keep(buffer);
        void* bytes = nullptr;
        EXPECT_GE(buffer->Lock(0, 0, &bytes, 0), 0);
        std::memcpy(bytes, data, size);
        buffer->Unlock();
        return buffer;
    }

    // The pixels of an A8R8G8B8 target, row 0 first.
    static std::vector<Colour> readBack(IDirect3DSurface9* surface) {
        std::vector<Colour> pixels;
        for (uint32_t pixel : gfxtest::readBack(surface).pixels) pixels.push_back(unpack(pixel));
        return pixels;
    }

    // The pixels of a one-channel float target, row 0 first.
    static std::vector<float> readBackFloat(IDirect3DSurface9* surface) {
        std::vector<float> values;
        for (uint32_t bits : gfxtest::readBack(surface).pixels) values.push_back(std::bit_cast<float>(bits));
        return values;
    }

    // A test's own pixel shader (to look at what a vertex shader hands on).
    IDirect3DPixelShader9* pixelShader(const char* text) {
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_GE(device->CreatePixelShader(text, &shader), 0) << text;
        return keep(shader);
    }

    // The two triangles of a quad given as four corners in strip order.
    void drawMeshQuad(const MeshVertex (&vertices)[4], const VertexTangents* tangents = nullptr) {
        device->SetStreamSource(0, buffer(vertices, sizeof(vertices)), 0, sizeof(MeshVertex));
        if (tangents != nullptr) {
            device->SetStreamSource(1, buffer(tangents, 4 * sizeof(VertexTangents)), 0, sizeof(VertexTangents));
        }
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }

    void drawScreenQuad(const ClipSpaceVertex (&vertices)[4]) {
        device->SetStreamSource(0, buffer(vertices, sizeof(vertices)), 0, sizeof(ClipSpaceVertex));
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }

    void setVertexConstants(UINT start, const std::vector<float>& values) {
        device->SetVertexShaderConstantF(start, values.data(), static_cast<UINT>(values.size() / 4));
    }
    void setPixelConstants(UINT start, const std::vector<float>& values) {
        device->SetPixelShaderConstantF(start, values.data(), static_cast<UINT>(values.size() / 4));
    }

private:
    static inline gfxtest::DeviceHolder* holder_ = nullptr;
    static inline bool shaderSetCreated_ = false;
    std::vector<IUnknown*> objects_;
};

// The whole clip square as a strip of four corners: (-1, 1), (1, 1), (-1, -1), (1, -1).
constexpr float kQuadCorners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};

// Channel-by-channel comparison within a tolerance for 8-bit targets.
inline testing::AssertionResult near(Colour actual, Colour expected, float tolerance = 2.5f / 255.0f) {
    const float a[4] = {actual.r, actual.g, actual.b, actual.a};
    const float e[4] = {expected.r, expected.g, expected.b, expected.a};
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(a[i] - e[i]) > tolerance) {
            return testing::AssertionFailure()
                   << "channel " << "rgba"[i] << ": got (" << actual.r << ", " << actual.g << ", " << actual.b
                   << ", " << actual.a << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b
                   << ", " << expected.a << ")";
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace shader_test
