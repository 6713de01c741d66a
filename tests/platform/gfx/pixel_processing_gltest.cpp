// Fixed-function pixel processing: texture stages and blending.
#include <algorithm>
#include <cmath>

#include "platform/gfx/gfx_fixture.h"

namespace gfxtest {
namespace {

// Draws flat quads on a real device and compares a pixel read back with a colour worked out on the
// CPU. Expected colours are unpacked into channels from 0 to 1, combined in double precision by
// the D3D formula, then packed to A8R8G8B8 again. Two tables drive the texture stage and blend
// factor tests, and two single tests cover blending switched off and the alpha test. Each test
// sets only the states it needs and relies on the fresh device of the fixture for the defaults of
// the others.
struct Rgba {
    double r, g, b, a;
};

Rgba unpack(uint32_t c) {
    return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, (c >> 24) / 255.0};
}

// Clamping before the shifts copies the saturation of the hardware and keeps channels apart. In
// the Add case red is 0xC0 + 0x60 = 0x120, which unclamped would carry into the alpha byte;
// clamped it is 0xFF.
uint32_t pack(Rgba c) {
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

constexpr uint32_t kTexel = 0x80C04020u;     // a 0.5, r 0.75, g 0.25, b 0.125
constexpr uint32_t kDiffuse = 0x40608090u;   // a 0.25, r 0.38, g 0.5, b 0.56
// Its alpha differs from the 0x80 of kTexel, so a second stage that wrongly replaced alpha would
// show up.
constexpr uint32_t kTexel1 = 0xFF2080F0u;    // the second stage's texture

struct StageCase {
    // Becomes the suffix of the test's name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    DWORD colorOp, colorArg1, colorArg2;
    // The rows write 0 for an argument that the operation does not read; as a value it equals
    // D3DTA_DIFFUSE.
    DWORD alphaOp, alphaArg1, alphaArg2;
    DWORD stage1ColorOp;  // D3DTOP_DISABLE: one stage
    uint32_t expected;
};

class TextureStages : public GfxTestWithParam<StageCase> {};

// One quad through the stage cascade; the colour is checked per channel.
TEST_P(TextureStages, CascadeGivesTheDocumentedColour) {
    const StageCase& c = GetParam();
    Target target(device, 8, 8);  // keeps the alpha the stages produce
    device->SetRenderTarget(0, target.surface);
    // Clears to transparent black, which no row expects, so a quad that never lands fails the
    // test.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // With a single texel, texture coordinates and filtering cannot change the sampled colour.
    IDirect3DTexture9* texture0 = makeTexture(device, 1, 1, {kTexel});
    IDirect3DTexture9* texture1 = makeTexture(device, 1, 1, {kTexel1});
    device->SetTexture(0, texture0);
    device->SetTexture(1, texture1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
    // Only the colour operation of stage 1 is set. Its alpha operation stays at the default,
    // disabled, so the alpha of stage 0 comes through in every row.
    device->SetTextureStageState(1, D3DTSS_COLOROP, c.stage1ColorOp);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    drawScreenRect(device, 0, 0, 8, 8, kDiffuse);
    // The centre pixel lies away from the quad's edges. The comparison is a near one because the
    // device rounds to 8 bits in its own way.
    EXPECT_TRUE(colourNear(readBack(target.surface).at(4, 4), c.expected));
    texture0->Release();
    texture1->Release();
}

Rgba t0 = unpack(kTexel), d = unpack(kDiffuse), t1 = unpack(kTexel1);

// In Modulate2xSaturates red is 0.753 * 0.753 * 2 = 1.13, hence the literal 1.0. In
// SubtractClampsAtZero green is 0x40 - 0x80, below zero, and so is blue. BlendDiffuseAlpha never
// sets the texture factor, so D3D's default of opaque white applies and its term is 1 * (1 - d.a):
// red is 0.753 * 0.251 + 0.749, about 0.94.
INSTANTIATE_TEST_SUITE_P(
    Gfx, TextureStages,
    ::testing::Values(
        StageCase{"Modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0,
                  D3DTOP_DISABLE, pack({t0.r * d.r, t0.g * d.g, t0.b * d.b, t0.a})},
        StageCase{"CurrentOnStageZeroIsDiffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG2,
                  D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, pack({t0.r * d.r, t0.g * d.g, t0.b * d.b, d.a})},
        StageCase{"SelectArg1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0,
                  D3DTOP_DISABLE, pack({t0.r, t0.g, t0.b, d.a})},
        StageCase{"SelectArg2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
                  D3DTA_DIFFUSE, D3DTOP_DISABLE, kDiffuse},
        StageCase{"Modulate2xSaturates", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTOP_SELECTARG1,
                  D3DTA_TEXTURE, 0, D3DTOP_DISABLE, pack({1.0, t0.g * t0.g * 2, t0.b * t0.b * 2, t0.a})},
        StageCase{"Add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                  D3DTOP_DISABLE, pack({t0.r + d.r, t0.g + d.g, t0.b + d.b, t0.a + d.a})},
        StageCase{"SubtractClampsAtZero", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
                  D3DTA_TEXTURE, 0, D3DTOP_DISABLE, pack({t0.r - d.r, 0.0, 0.0, t0.a})},
        StageCase{"BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
                  D3DTA_TEXTURE, 0, D3DTOP_DISABLE,
                  pack({t0.r * d.a + (1 - d.a), t0.g * d.a + (1 - d.a), t0.b * d.a + (1 - d.a), t0.a})},
        StageCase{"Complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0, D3DTOP_SELECTARG1,
                  D3DTA_TEXTURE, 0, D3DTOP_DISABLE, pack({1 - t0.r, 1 - t0.g, 1 - t0.b, t0.a})},
        StageCase{"AlphaReplicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, 0, D3DTOP_SELECTARG1,
                  D3DTA_TEXTURE, 0, D3DTOP_DISABLE, pack({t0.a, t0.a, t0.a, t0.a})},
        StageCase{"AlphaOpDisabledKeepsDiffuseAlpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, D3DTOP_DISABLE,
                  D3DTA_TEXTURE, 0, D3DTOP_DISABLE, pack({t0.r, t0.g, t0.b, d.a})},
        // Stage 0 colour disabled: the cascade stops, the pixel is the diffuse colour.
        StageCase{"DisabledStageZeroGivesDiffuse", D3DTOP_DISABLE, D3DTA_TEXTURE, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                  0, D3DTOP_MODULATE, kDiffuse},
        // Stage 1 default arguments: TEXTURE times CURRENT.
        StageCase{"SecondStageModulatesCurrent", D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                  0, D3DTOP_MODULATE, pack({t0.r * t1.r, t0.g * t1.g, t0.b * t1.b, t0.a})},
        StageCase{"SecondStageBlendDiffuseAlpha", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
                  D3DTA_TEXTURE, 0, D3DTOP_BLENDDIFFUSEALPHA,
                  pack({t1.r * d.a + t0.r * d.r * (1 - d.a), t1.g * d.a + t0.g * d.g * (1 - d.a),
                        t1.b * d.a + t0.b * d.b * (1 - d.a), t0.a})}),
    [](const auto& info) { return std::string(info.param.name); });

struct BlendCase {
    const char* name;
    DWORD source, destination;
};

class BlendFactors : public GfxTestWithParam<BlendCase> {};

// Gives the weight for one channel. The colour factors use that channel's own value, the alpha
// factors the same alpha for all four. When alpha itself is blended, the caller passes it as the
// channel, so SRCCOLOR then means source alpha.
double factor(DWORD blend, Rgba s, Rgba dst, double channelS, double channelD) {
    switch (blend) {
        case D3DBLEND_ZERO: return 0;
        case D3DBLEND_ONE: return 1;
        case D3DBLEND_SRCCOLOR: return channelS;
        case D3DBLEND_INVSRCCOLOR: return 1 - channelS;
        case D3DBLEND_SRCALPHA: return s.a;
        case D3DBLEND_INVSRCALPHA: return 1 - s.a;
        case D3DBLEND_DESTALPHA: return dst.a;
        case D3DBLEND_INVDESTALPHA: return 1 - dst.a;
        case D3DBLEND_DESTCOLOR: return channelD;
        case D3DBLEND_INVDESTCOLOR: return 1 - channelD;
        // No real factor is negative, so a row using a factor missing here gets a distorted
        // expected colour; add a case for it first.
        default: return -1;
    }
}

// Source colour drawn over a cleared target with the blend factors of the table.
TEST_P(BlendFactors, BlendMatchesTheFactors) {
    const BlendCase& c = GetParam();
    // As fractions the source is a 0.6, r 0.2, g 0.4, b 0.6 and the target a 0.4, r 0.8, g 0.53, b
    // 0.2. The target is not black, so even ZeroZero shows whether the draw took effect.
    constexpr uint32_t kSource = 0x99336699u, kTarget = 0x66CC8833u;
    Target target(device, 8, 8);  // A8R8G8B8: destination alpha is kept
    device->SetRenderTarget(0, target.surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kTarget, 1.0f, 0);
    showDiffuse(device);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, c.source);
    device->SetRenderState(D3DRS_DESTBLEND, c.destination);
    drawScreenRect(device, 0, 0, 8, 8, kSource);
    const Rgba s = unpack(kSource), t = unpack(kTarget);
    // Adds the two weighted colours, as the default blend operation does. Alpha uses the same
    // factors because separate alpha blending is off by default. For SRCALPHA with INVSRCALPHA,
    // red is 0.2 * 0.6 + 0.8 * 0.4 = 0.44, which packs to 0x70.
    auto mix = [&](double cs, double cd) {
        return cs * factor(c.source, s, t, cs, cd) + cd * factor(c.destination, s, t, cs, cd);
    };
    const uint32_t expected = pack({mix(s.r, t.r), mix(s.g, t.g), mix(s.b, t.b), mix(s.a, t.a)});
    EXPECT_TRUE(colourNear(readBack(target.surface).at(3, 3), expected));
}

INSTANTIATE_TEST_SUITE_P(
    Gfx, BlendFactors,
    ::testing::Values(BlendCase{"OneOne", D3DBLEND_ONE, D3DBLEND_ONE},
                      BlendCase{"ZeroZero", D3DBLEND_ZERO, D3DBLEND_ZERO},
                      BlendCase{"SrcAlphaInvSrcAlpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                      BlendCase{"OneZero", D3DBLEND_ONE, D3DBLEND_ZERO},
                      BlendCase{"DestColorZero", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
                      BlendCase{"SrcColorInvSrcColor", D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
                      BlendCase{"DestAlphaInvDestAlpha", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA},
                      BlendCase{"InvDestColorOne", D3DBLEND_INVDESTCOLOR, D3DBLEND_ONE}),
    [](const auto& info) { return std::string(info.param.name); });

// Blending off: the source replaces the target whatever the factors say.
TEST_F(GfxTest, BlendingOffIgnoresTheFactors) {
    device->SetRenderTarget(0, backBuffer);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    showDiffuse(device);
    // ZERO and ONE would keep the green target if blending were on, so red can only appear when
    // the factors are ignored. Blending is never switched off here; the test relies on that being
    // the default.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    drawScreenRect(device, 0, 0, 8, 8, 0xFFFF0000u);
    // Every channel is 0 or 0xFF, so no rounding is involved and the match can be exact.
    EXPECT_EQ(readBack(backBuffer).at(2, 2), 0xFFFF0000u);
}

// The alpha test drops pixels whose 8-bit alpha fails the comparison.
TEST_F(GfxTest, AlphaTestComparesWithTheReference) {
    device->SetRenderTarget(0, backBuffer);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    showDiffuse(device);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    // The two alphas lie on either side of the reference: 0x7F fails GREATEREQUAL against 0x80,
    // and 0x80 passes because equality counts. The quads sit side by side, so one read-back shows
    // both results.
    drawScreenRect(device, 0, 0, 8, 8, 0x7FFF0000u);
    drawScreenRect(device, 8, 0, 16, 8, 0x80FF0000u);
    const Image image = readBack(backBuffer);
    EXPECT_EQ(image.at(2, 2), 0xFF000000u);
    // The quad was drawn with alpha 0x80 but the pixel is expected opaque: the test uses the alpha
    // of the incoming pixel, not the one read back from the back buffer.
    EXPECT_EQ(image.at(10, 2), 0xFFFF0000u);
}

}  // namespace
}  // namespace gfxtest
