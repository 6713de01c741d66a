/*
 * Draws small quads through one shader pair at a time on a Direct3D 9 device and compares the
 * pixels read back with values worked out in C++ from the same inputs. A test creates its target,
 * sets textures, constants, declaration and shaders, fills four vertices, and then draws, so all
 * state must be in place before the draw call. The vertex helpers give every coordinate set its
 * own texel, which turns a wrong set into a wrong colour. The last suite ignores colour and checks
 * where the vertex shaders place a quad.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/shader_set.h"
#include "shader_device.h"

// The shadow-map, ambient, glow, blur and alpha-object shaders and the
// vertex shaders' placement, drawn onto tiny targets and read back.
namespace shader_test {
namespace {

class SurfaceShaders : public ShaderDevice {
protected:
    // A quad of mesh vertices at the clip-square corners scaled by `extent`,
    // all with the same colour and coordinate set k = texel k of an 8 x 1
    // texture.
    static void meshQuad(MeshVertex (&vertices)[4], uint32_t colour, float extent = 1.0f) {
        // The sets lie at texel centres: set 4 gets u = 4.5 / 8 = 0.5625, the middle of texel 4.
        // All four corners carry the same pair, so the coordinate is constant over the quad and
        // the sampled colour does not depend on the pixel. The seven sets use texels 0 to 6.
        for (int i = 0; i < 4; ++i) {
            vertices[i] = {{extent * kQuadCorners[i][0], extent * kQuadCorners[i][1], 0.5f}, {0, 0, -1}, colour, {}};
            for (int set = 0; set < 7; ++set) {
                vertices[i].uv[set][0] = (set + 0.5f) / 8.0f;
                vertices[i].uv[set][1] = 0.5f;
            }
        }
    }

    // The clip-space quad of the post effects: u, v from 0 at the top left
    // to 1 at the bottom right.
    static void screenQuad(ClipSpaceVertex (&vertices)[4], uint32_t colour) {
        for (int i = 0; i < 4; ++i) {
            // Clip y points up while v points down, hence the reversed sign: the corner (-1, 1)
            // gets (0, 0) and the corner (1, -1) gets (1, 1).
            vertices[i] = {kQuadCorners[i][0], kQuadCorners[i][1], 0,
                           colour,
                           (kQuadCorners[i][0] + 1) / 2, (1 - kQuadCorners[i][1]) / 2};
        }
    }

    // An 8 x 1 texture holding `value` in texel `index`, black elsewhere.
    IDirect3DTexture9* texelTexture(int index, uint32_t value) {
        // The zero texels have zero alpha as well, so a shader that samples through another set
        // loses both colour and alpha.
        std::vector<uint32_t> texels(8, 0);
        texels[index] = value;
        return texture(8, 1, texels);
    }
};

// Squared distance from the light, unclamped, in an R32F target.
TEST_F(SurfaceShaders, ShadowMapHoldsTheSquaredDistanceFromTheLight) {
    constexpr int kSize = 4;
    IDirect3DSurface9* surface = target(kSize, kSize, D3DFMT_R32F);
    ASSERT_NE(surface, nullptr);
    // The translation is in the fourth row, as points are row vectors here. The off-diagonal terms
    // make a transposed matrix give different distances.
    const Matrix world{{{0.02f, 0.01f, 0, 0}, {-0.01f, 0.03f, 0, 0}, {0, 0, 0.02f, 0}, {1.0f, 0.5f, 0.25f, 1}}};
    const float scale = 2.0f;
    const Vec3 light{-0.5f, 1.0f, 2.0f};
    // The clip transform is the identity although the world matrix is not, so a pixel's
    // object-space point is simply its clip position with z 0.5. The expected value below relies
    // on this. Registers 4 to 6 take three columns of the world matrix, 7 the scale and 8 the
    // light.
    setVertexConstants(0, columns(identity(), 4));
    setVertexConstants(4, columns(world, 3));
    setVertexConstants(7, {scale, scale, scale, scale});
    setVertexConstants(8, {light.x, light.y, light.z, 0});
    MeshVertex vertices[4];
    meshQuad(vertices, 0xFFFFFFFF);
    device->SetVertexDeclaration(shadowWriteDecl);
    device->SetVertexShader(WriteToShadowMapVS);
    device->SetPixelShader(WriteToShadowMapPS);
    drawMeshQuad(vertices);

    const std::vector<float> values = readBackFloat(surface);
    ASSERT_EQ(values.size(), static_cast<size_t>(kSize * kSize));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The scale applies to the world position before the light is subtracted, not to the
            // light. Near the middle of the target the world point is about (1, 0.5, 0.26), scaled
            // (2, 1, 0.52), and minus the light (2.5, 0, -1.48), whose squared length is about
            // 8.44.
            const Vec3 toPoint = scale * transformPoint(world, {clipX(x, kSize), clipY(y, kSize), 0.5f}) - light;
            const float expected = dot(toPoint, toPoint);  // about 8.5: far above 1
            EXPECT_NEAR(values[y * kSize + x], expected, expected * 2e-3f) << "pixel (" << x << ", " << y << ")";
        }
    }
}

// The variant picks both the pixel shader and the matching formula in combineDiffuse, so the two
// must keep the same numbering. The transparent factor scales alpha and leaves the colour alone.
struct AmbientCase {
    int variant;
    float transparent;
};

class AmbientLight : public SurfaceShaders, public testing::WithParamInterface<AmbientCase> {};

TEST_P(AmbientLight, CombinesTheDiffuseMapsTimesTheAmbientColour) {
    const int variant = GetParam().variant;
    const float transparent = GetParam().transparent;
    const uint32_t d1 = D3DCOLOR_ARGB(0xC0, 0x99, 0x66, 0xCC);
    const uint32_t d2 = D3DCOLOR_ARGB(0x40, 0x4D, 0x80, 0x1A);
    const uint32_t vertexColour = D3DCOLOR_ARGB(0xB3, 0xCC, 0xE6, 0xFF);
    const Colour ambient{0.7f, 0.9f, 0.8f, 0.6f};

    IDirect3DSurface9* surface = target(2, 2);
    // The two maps have their colour in different texels, so the expected result needs stage 0
    // read through set 0 and stage 1 through set 1.
    device->SetTexture(0, texelTexture(0, d1));  // set 0
    device->SetTexture(1, texelTexture(1, d2));  // set 1
    setVertexConstants(0, columns(identity(), 4));
    setVertexConstants(4, {ambient.r, ambient.g, ambient.b, ambient.a});
    setPixelConstants(0, {transparent, 0, 0, 0});
    MeshVertex vertices[4];
    meshQuad(vertices, vertexColour);
    device->SetVertexDeclaration(ambientLightDecl);
    device->SetVertexShader(ambientLightVS);
    device->SetPixelShader(ambientLightPS[variant]);
    drawMeshQuad(vertices);

    const Colour a = unpack(d1);
    const Colour v = unpack(vertexColour);
    const Vec3 c = combineDiffuse(variant, a, unpack(d2));
    // Alpha comes from the first map alone; the second map's alpha of 0x40 differs from the
    // first's 0xC0, so mixing them up would show.
    const Colour expected = clamped({c.x * v.r * ambient.r, c.y * v.g * ambient.g, c.z * v.b * ambient.b,
                                     a.a * v.a * ambient.a * transparent});
    for (const Colour& pixel : readBack(surface)) EXPECT_TRUE(near(pixel, expected));
}

// All eight variants run at full opacity. Three of them run again with factor 0, where alpha must
// be 0 while the colour stays as before.
INSTANTIATE_TEST_SUITE_P(VariantsAndTransparency, AmbientLight,
                         testing::Values(AmbientCase{0, 1}, AmbientCase{1, 1}, AmbientCase{2, 1}, AmbientCase{3, 1},
                                         AmbientCase{4, 1}, AmbientCase{5, 1}, AmbientCase{6, 1}, AmbientCase{7, 1},
                                         AmbientCase{0, 0}, AmbientCase{3, 0}, AmbientCase{7, 0}));

// Glow multiply: g.rgb · g.a · vertex alpha · glowStrength · 10, alpha 1.
class MulGlowSource : public SurfaceShaders, public testing::WithParamInterface<float> {};

TEST_P(MulGlowSource, ScalesTheGlowMapByItsAlphaAndTenTimesTheStrength) {
    const float strength = GetParam();
    const uint32_t glow = D3DCOLOR_ARGB(0x80, 0x33, 0x66, 0x99);
    // The vertex colour's red, green and blue do not appear in the expected value; they are
    // non-zero and unequal so that a shader using them would fail.
    const uint32_t vertexColour = D3DCOLOR_ARGB(0xCC, 0x10, 0x20, 0x30);
    IDirect3DSurface9* surface = target(2, 2);
    device->SetTexture(0, texture(1, 1, {glow}));
    setVertexConstants(0, {strength, 1, 0, 0});
    ClipSpaceVertex vertices[4];
    screenQuad(vertices, vertexColour);
    device->SetVertexDeclaration(mulGlowSourceDecl);
    device->SetVertexShader(mulGlowSourceVS);
    device->SetPixelShader(mulGlowSourcePS);
    drawScreenQuad(vertices);

    const Colour g = unpack(glow);
    // With strength 0.3 the factor is 0.502 * 0.8 * 0.3 * 10, about 1.2, and no channel saturates.
    // With strength 1 it is about 4.0, so red reaches 0.8 while green and blue clamp to 1. With
    // strength 0 the result is black, still with alpha 1.
    const float factor = g.a * unpack(vertexColour).a * strength * 10.0f;
    const Colour expected = clamped({g.r * factor, g.g * factor, g.b * factor, 1.0f});
    for (const Colour& pixel : readBack(surface)) EXPECT_TRUE(near(pixel, expected));
}

INSTANTIATE_TEST_SUITE_P(Strengths, MulGlowSource, testing::Values(0.3f, 0.1f, 0.0f, 1.0f));

TEST_F(SurfaceShaders, GlowSourceIsTheGlowMapOfSetFourTimesItsAlpha) {
    const uint32_t glow = D3DCOLOR_ARGB(0x99, 0xCC, 0x66, 0x33);
    IDirect3DSurface9* surface = target(2, 2);
    device->SetTexture(0, texelTexture(4, glow));
    setVertexConstants(0, columns(identity(), 4));
    MeshVertex vertices[4];
    meshQuad(vertices, 0xFFFFFFFF);
    device->SetVertexDeclaration(renderGlowSourceDecl);
    device->SetVertexShader(renderGlowSourceVS);
    device->SetPixelShader(renderGlowSourcePS);
    drawMeshQuad(vertices);

    const Colour g = unpack(glow);
    // Alpha is passed on unmultiplied: with alpha 0.6, red 0.8 becomes 0.48 but alpha stays 0.6.
    const Colour expected{g.r * g.a, g.g * g.a, g.b * g.a, g.a};
    for (const Colour& pixel : readBack(surface)) EXPECT_TRUE(near(pixel, expected));
}

// Seven taps at their own offsets, each with its own weight; alpha 0.
TEST_F(SurfaceShaders, BlurSumsSevenWeightedTapsAtTheirOffsets) {
    constexpr int kSize = 8;
    std::vector<uint32_t> texels(kSize * kSize);
    // A fixed seed gives the same noise on every run, so a failing pixel can be reproduced.
    // Unsigned overflow wraps by definition, and the shift leaves 24 bits of colour under the
    // opaque alpha.
    uint32_t state = 12345;
    for (uint32_t& texel : texels) {
        state = state * 1103515245u + 12345u;
        texel = (state >> 8) | 0xFF000000u;
    }
    const int shift[7][2] = {{-3, 0}, {-2, 1}, {-1, 0}, {0, 0}, {1, -1}, {2, 3}, {5, -2}};
    // The weights are all different, so exchanged taps change the sum. They add up to 1, which
    // keeps the result within the target's range without clamping.
    const float weight[7] = {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.13f, 0.12f};

    IDirect3DSurface9* surface = target(kSize, kSize);
    device->SetTexture(0, texture(kSize, kSize, texels));
    for (int k = 0; k < 7; ++k) {
        // Half a texel more, so that each tap lands on a texel centre.
        setVertexConstants(k, {(shift[k][0] + 0.5f) / kSize, (shift[k][1] + 0.5f) / kSize, 0, 0});
        setPixelConstants(k, {weight[k], 0, 0, 0});
    }
    ClipSpaceVertex vertices[4];
    screenQuad(vertices, 0xFFFFFFFF);
    device->SetVertexDeclaration(blurDecl);
    device->SetVertexShader(blurVS);
    device->SetPixelShader(blurPS);
    drawScreenQuad(vertices);

    const std::vector<Colour> pixels = readBack(surface);
    ASSERT_EQ(pixels.size(), texels.size());
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Alpha stays 0 here although the source texels are opaque; a shader that also summed
            // alpha would return 1.
            Colour expected{0, 0, 0, 0};
            for (int k = 0; k < 7; ++k) {
                // Taps past an edge are expected to wrap to the opposite side. Adding kSize first
                // keeps the left operand of % from going negative: x = 0 with shift -3 gives 5.
                const int tx = (x + shift[k][0] + kSize) % kSize;
                const int ty = (y + shift[k][1] + kSize) % kSize;
                const Colour t = unpack(texels[ty * kSize + tx]);
                expected.r += weight[k] * t.r;
                expected.g += weight[k] * t.g;
                expected.b += weight[k] * t.b;
            }
            EXPECT_TRUE(near(pixels[y * kSize + x], expected)) << "pixel (" << x << ", " << y << ")";
        }
    }
}

// The alpha objects hand black with the vertex alpha and set 0 to the
// fixed-function stages; a probe shader shows both.
TEST_F(SurfaceShaders, AlphaObjectVertexShaderPassesVertexAlphaAndSetZero) {
    const uint32_t map = D3DCOLOR_ARGB(0xFF, 0x33, 0x99, 0xCC);
    IDirect3DSurface9* surface = target(2, 2);
    device->SetTexture(0, texelTexture(0, map));
    setVertexConstants(0, columns(identity(), 4));
    MeshVertex vertices[4];
    // The grey is there to be dropped: if the vertex shader passed it on, the probe's sum would be
    // about 0.5 too high in every channel.
    meshQuad(vertices, D3DCOLOR_ARGB(0x66, 0x80, 0x80, 0x80));
    device->SetVertexDeclaration(renderAlphaObjectDecl);
    device->SetVertexShader(renderAlphaObjectVS);
    device->SetPixelShader(pixelShader(
        "uniform sampler2D s0;\nvoid main() { oC0 = vec4(vD0.rgb + texture(s0, vT0.xy).rgb, vD0.a); }\n"));
    drawMeshQuad(vertices);

    const Colour m = unpack(map);
    for (const Colour& pixel : readBack(surface)) EXPECT_TRUE(near(pixel, {m.r, m.g, m.b, 0x66 / 255.0f}));
}

// Placement: mesh shaders multiply by `mWVP` given as columns (here a
// translation by (0.5, 0.5)); the screen shaders pass the position on.
struct PlacementCase {
    const char* name;
    // The address of the global is stored, not its value, and is dereferenced when the test body
    // runs. The parameter list can therefore be built before the shaders exist.
    IDirect3DVertexShader9** shader;
    IDirect3DVertexDeclaration9** declaration;
    bool mesh;
    bool tangents;
};

class VertexPlacement : public SurfaceShaders, public testing::WithParamInterface<PlacementCase> {};

TEST_P(VertexPlacement, CoversTheUpperRightQuarter) {
    constexpr int kSize = 8;
    IDirect3DSurface9* surface = target(kSize, kSize);
    // Reading the target before drawing gives the background to compare with, so the test need not
    // know what colour a new target holds.
    const std::vector<Colour> before = readBack(surface);
    device->SetVertexDeclaration(*GetParam().declaration);
    device->SetVertexShader(*GetParam().shader);
    device->SetPixelShader(pixelShader("void main() { oC0 = vec4(1.0); }\n"));
    if (GetParam().mesh) {
        // The half-size quad spans -0.5 to 0.5, and the translation moves it to 0 to 1 on both
        // axes. A matrix passed as rows instead of columns would not move it there.
        Matrix moved = identity();
        moved.m[3][0] = 0.5f;
        moved.m[3][1] = 0.5f;
        setVertexConstants(0, columns(moved, 4));
        // Registers 4 to 7 serve the shaders that read more than the clip transform, such as the
        // shadow-map one. What they hold cannot alter the outcome, as the pixel shader writes
        // constant white; zero tangents are enough for the same reason.
        setVertexConstants(4, columns(identity(), 3));
        setVertexConstants(7, {1, 1, 1, 1});
        MeshVertex vertices[4];
        meshQuad(vertices, 0xFFFFFFFF, 0.5f);
        VertexTangents tangents[4] = {};
        drawMeshQuad(vertices, GetParam().tangents ? tangents : nullptr);
    } else {
        ClipSpaceVertex vertices[4];
        screenQuad(vertices, 0xFFFFFFFF);
        for (ClipSpaceVertex& v : vertices) {
            // Maps -1 to 0 and 1 to 1, giving the same quarter as the mesh branch, so one set of
            // checks serves both.
            v.x = (v.x + 1) / 2;
            v.y = (v.y + 1) / 2;
        }
        drawScreenQuad(vertices);
    }

    const std::vector<Colour> pixels = readBack(surface);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    // Away from the quad's edges: x 5..7 and y 0..2 inside, x 0..2 or y 5..7 outside.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Colour& pixel = pixels[y * kSize + x];
            // Of the 64 pixels, 9 must be white and 39 unchanged. The 16 in between, such as (4,
            // 2), are left unchecked because the quad's edges run through that band.
            if (x >= 5 && y <= 2) {
                EXPECT_TRUE(near(pixel, {1, 1, 1, 1})) << "inside (" << x << ", " << y << ")";
            } else if (x <= 2 || y >= 5) {
                EXPECT_TRUE(near(pixel, before[y * kSize + x])) << "outside (" << x << ", " << y << ")";
            }
        }
    }
}

// The lambda uses the shader's name as the test's suffix, so names must be unique and hold only
// characters that are valid in a test name. The mesh flag must match the vertex type that the
// declaration describes.
INSTANTIATE_TEST_SUITE_P(
    Shaders, VertexPlacement,
    testing::Values(PlacementCase{"WriteToShadowMapVS", &WriteToShadowMapVS, &shadowWriteDecl, true, false},
                    PlacementCase{"pointLightVS", &pointLightVS, &pointLightDecl, true, true},
                    PlacementCase{"renderAlphaObjectVS", &renderAlphaObjectVS, &renderAlphaObjectDecl, true, false},
                    PlacementCase{"ambientLightVS", &ambientLightVS, &ambientLightDecl, true, false},
                    PlacementCase{"writeToZBufferVS", &writeToZBufferVS, &writeToZBufferDecl, true, false},
                    PlacementCase{"renderGlowSourceVS", &renderGlowSourceVS, &renderGlowSourceDecl, true, false},
                    PlacementCase{"mulGlowSourceVS", &mulGlowSourceVS, &mulGlowSourceDecl, false, false},
                    PlacementCase{"blurVS", &blurVS, &blurDecl, false, false}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shader_test
