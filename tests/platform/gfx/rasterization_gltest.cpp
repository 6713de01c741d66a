// Where pixels land: pixel centres, row order, faces, vertex colours, clears.
#include "platform/gfx/gfx_fixture.h"

namespace gfxtest {
namespace {

// Distinct opaque colours for the texels of a 4 x 4 texture.
std::vector<uint32_t> texelPattern() {
    std::vector<uint32_t> texels;
    // Red alone tells the 16 texels apart, and i * 16 stays within a byte (240 at most). Texel 5
    // has red 80, green 255 - 80 = 175 and blue 60, which is 0xFF50AF3C.
    for (uint32_t i = 0; i < 16; ++i) texels.push_back(0xFF000000u | (i * 16u) << 16 | (255u - i * 16u) << 8 | (i % 4) * 60u);
    return texels;
}

struct CentreCase {
    const char* name;
    bool intoTexture;  // a texture render target rather than the back buffer
    // Both must be at least 1: the spill checks read the pixel before the quad, and UINT
    // arithmetic would wrap below zero. In the 64 x 64 texture neither may exceed 59, since the
    // pixel at + 4 is read too.
    float left, top;   // pixel of the quad's first texel
};

class PixelCentres : public GfxTestWithParam<CentreCase> {};

// A quad from (x - 0.5, y - 0.5) to (x + 3.5, y + 3.5) maps each texel of a
// point-filtered 4 x 4 texture onto exactly one pixel, as in D3D9.
TEST_P(PixelCentres, QuadOnHalfPixelEdgesHitsEachTexelOnce) {
    const CentreCase& c = GetParam();
    Target target(device, 64, 64);
    IDirect3DSurface9* surface = c.intoTexture ? target.surface : backBuffer;
    device->SetRenderTarget(0, surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    IDirect3DTexture9* texture = makeTexture(device, 4, 4, texelPattern());
    device->SetTexture(0, texture);
    // Point filtering returns a texel unmixed, which lets the checks ask for exact equality.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    // SELECTARG1 passes the first argument through alone, so the white vertex colour takes no
    // part.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    // D3D9 pixel centres lie on whole coordinates. With left = 1 the quad runs from 0.5 to 4.5 and
    // covers centres 1 to 4; pixel 1 is half a texel in, at the centre of texel 0.
    drawScreenRect(device, c.left - 0.5f, c.top - 0.5f, c.left + 3.5f, c.top + 3.5f, 0xFFFFFFFFu);
    const Image image = readBack(surface);
    const std::vector<uint32_t> texels = texelPattern();
    for (UINT y = 0; y < 4; ++y) {
        for (UINT x = 0; x < 4; ++x) {
            EXPECT_EQ(image.at(static_cast<UINT>(c.left) + x, static_cast<UINT>(c.top) + y), texels[y * 4 + x])
                << "texel " << x << "," << y;
        }
    }
    // Nothing spills over the edges.
    for (UINT i = 0; i < 4; ++i) {
        // One pixel beyond each side: right, below, left and above. They must still hold the black
        // of the clear.
        EXPECT_EQ(image.at(static_cast<UINT>(c.left) + 4, static_cast<UINT>(c.top) + i), 0xFF000000u);
        EXPECT_EQ(image.at(static_cast<UINT>(c.left) + i, static_cast<UINT>(c.top) + 4), 0xFF000000u);
        EXPECT_EQ(image.at(static_cast<UINT>(c.left) - 1, static_cast<UINT>(c.top) + i), 0xFF000000u);
        EXPECT_EQ(image.at(static_cast<UINT>(c.left) + i, static_cast<UINT>(c.top) - 1), 0xFF000000u);
    }
    texture->Release();
}

// The Odd cases have unequal left and top, so a mix-up of x and y shows there, which the 1, 1
// cases can't reveal.
INSTANTIATE_TEST_SUITE_P(Gfx, PixelCentres,
                         ::testing::Values(CentreCase{"BackBuffer", false, 1, 1}, CentreCase{"BackBufferOdd", false, 7, 3},
                                           CentreCase{"Texture", true, 1, 1}, CentreCase{"TextureOdd", true, 30, 17}),
                         [](const auto& info) { return std::string(info.param.name); });

// The accumulation pass: a quad with corners on whole pixels and coordinates
// (p + 0.5) / 1024 reads, at every pixel, the same pixel of a 1024 x 1024
// texture, and covers exactly the rectangle.
TEST_F(GfxTest, HalfTexelCoordinatesReadTheSamePixel) {
    constexpr UINT kSize = 1024;
    std::vector<uint32_t> source(kSize * kSize);
    for (UINT y = 0; y < kSize; ++y) {
        // Each texel encodes its own position: the low bytes of x and y in red and green, their
        // upper two bits in blue. For x = 300, y = 200 that is 0xFF2CC810: 300 & 0xFF = 0x2C, 200
        // = 0xC8, and 1 << 4 | 0 = 0x10.
        for (UINT x = 0; x < kSize; ++x) source[y * kSize + x] = 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x >> 8) << 4 | (y >> 8));
    }
    IDirect3DTexture9* texture = makeTexture(device, kSize, kSize, source);
    Target target(device, kSize, kSize);
    device->SetRenderTarget(0, target.surface);
    // Transparent black matches no source texel, as those are all opaque, so pixels the quad
    // missed can be told from drawn ones.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // Linear filtering gives back a single texel only when sampled at its centre, which is where
    // the coordinates aim.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    const float x = 100, y = 50, w = 300, h = 200;
    // Texel p has its centre at (p + 0.5) / 1024. Pixel 100 sits on the quad's left edge and so
    // gets 100.5 / 1024, the centre of texel 100.
    auto coordinate = [](float p) { return (p + 0.5f) / kSize; };
    drawScreenRect(device, x, y, x + w, y + h, 0xFFFFFFFFu, coordinate(x), coordinate(y), coordinate(x + w),
                   coordinate(y + h));
    const Image image = readBack(target.surface);
    int wrong = 0;
    // The scan takes in a margin of 10 pixels around the quad, so both missing and surplus pixels
    // are counted.
    for (UINT py = 40; py < 260; ++py) {
        for (UINT px = 90; px < 410; ++px) {
            // The ranges are half open by the top-left fill rule: a centre on the left or top edge
            // belongs to the quad, one on the right or bottom edge doesn't. Column 100 is in,
            // column 400 is out.
            const bool inside = px >= 100 && px < 400 && py >= 50 && py < 250;
            const uint32_t expected = inside ? source[py * kSize + px] : 0u;
            // Mismatches are counted and checked once, since a fault could otherwise print a
            // message for each of 320 * 220 = 70400 pixels.
            if (!colourNear(image.at(px, py), expected, 1)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    texture->Release();
}

struct OrientationCase {
    const char* name;
    bool intoTexture;
};
// Both kinds of surface are tried because GL counts rows from the bottom, and a correction may be
// right for one and wrong for the other.
class Orientation : public GfxTestWithParam<OrientationCase> {};

// Row 0 is the top everywhere: a quad over the top rows lands in row 0, and
// a target drawn that way and then sampled with v = 0 at the top keeps it there.
TEST_P(Orientation, TopOfTheScreenIsRowZero) {
    Target target(device, 64, 64);
    IDirect3DSurface9* surface = GetParam().intoTexture ? target.surface : backBuffer;
    device->SetRenderTarget(0, surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    showDiffuse(device);
    // The edges lie on whole pixels, so rows 0 to 15 are covered; row 16 has its centre on the
    // bottom edge and stays out.
    drawScreenRect(device, 0, 0, 64, 16, 0xFFFF0000u);
    const Image image = readBack(surface);
    EXPECT_EQ(image.at(10, 0), 0xFFFF0000u);
    EXPECT_EQ(image.at(10, 15), 0xFFFF0000u);
    EXPECT_EQ(image.at(10, 16), 0xFF00FF00u);
    // In the 64-row texture an upside-down result would put the red in rows 48 to 63, so this row
    // would show it.
    EXPECT_EQ(image.at(10, 63), 0xFF00FF00u);
}

INSTANTIATE_TEST_SUITE_P(Gfx, Orientation,
                         ::testing::Values(OrientationCase{"BackBuffer", false}, OrientationCase{"Texture", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GfxTest, RenderedTargetSampledWithVZeroAtTheTopKeepsItsRows) {
    Target target(device, 64, 64);
    device->SetRenderTarget(0, target.surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    showDiffuse(device);
    drawScreenRect(device, 0, 0, 64, 16, 0xFFFF0000u);
    // The target stops being drawn into before it is bound as a texture; reading and writing one
    // texture in the same draw has no defined result.
    device->SetRenderTarget(0, backBuffer);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->SetTexture(0, target.texture);
    // The quad must show the target's texels, not its own white vertex colour, so both arguments
    // now name the texture.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // The half-pixel shift maps the 64 x 64 texels one to one, so pixel (5, 2) shows texel (5, 2).
    drawScreenRect(device, -0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFFu);
    const Image image = readBack(backBuffer);
    // Row 2 lies in the red band of rows 0 to 15. Were the rows reversed, it would show row 61,
    // which is green.
    EXPECT_EQ(image.at(5, 2), 0xFFFF0000u);
    EXPECT_EQ(image.at(5, 40), 0xFF00FF00u);
}

struct CullCase {
    const char* name;
    DWORD cullMode;
    bool clockwiseShown;
    bool counterClockwiseShown;
    // Turning an image upside down reverses the winding of its triangles, so culling has to be
    // checked for textures as well as for the back buffer.
    bool intoTexture;
};
class Culling : public GfxTestWithParam<CullCase> {};

// Front faces are clockwise on screen; D3DCULL_CCW drops the others.
TEST_P(Culling, WindingDecidesWhatIsDrawn) {
    const CullCase& c = GetParam();
    Target target(device, 64, 64);
    IDirect3DSurface9* surface = c.intoTexture ? target.surface : backBuffer;
    device->SetRenderTarget(0, surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    showDiffuse(device);
    device->SetRenderState(D3DRS_CULLMODE, c.cullMode);
    device->SetFVF(kScreenFvf);
    // Left: clockwise on screen (top-left, top-right, bottom-left); right: the reverse.
    const ScreenVertex clockwise[3] = {{0, 0, 0, 1, 0xFFFF0000u, 0, 0}, {30, 0, 0, 1, 0xFFFF0000u, 0, 0},
                                       {0, 30, 0, 1, 0xFFFF0000u, 0, 0}};
    const ScreenVertex counter[3] = {{34, 0, 0, 1, 0xFF0000FFu, 0, 0}, {34, 30, 0, 1, 0xFF0000FFu, 0, 0},
                                     {64, 0, 0, 1, 0xFF0000FFu, 0, 0}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex));
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex));
    const Image image = readBack(surface);
    // Both points lie 5 pixels right of and 5 below their triangle's right-angled corner, well
    // inside legs of 30. A culled triangle leaves the black of the clear there.
    EXPECT_EQ(image.at(5, 5), c.clockwiseShown ? 0xFFFF0000u : 0xFF000000u);
    EXPECT_EQ(image.at(39, 5), c.counterClockwiseShown ? 0xFF0000FFu : 0xFF000000u);
}

// With D3DCULL_NONE both triangles must appear, which shows that a missing one in the other cases
// is down to culling.
INSTANTIATE_TEST_SUITE_P(Gfx, Culling,
                         ::testing::Values(CullCase{"CcwBackBuffer", D3DCULL_CCW, true, false, false},
                                           CullCase{"CcwTexture", D3DCULL_CCW, true, false, true},
                                           CullCase{"Cw", D3DCULL_CW, false, true, false},
                                           CullCase{"CwTexture", D3DCULL_CW, false, true, true},
                                           CullCase{"None", D3DCULL_NONE, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// D3DCOLOR vertex elements are B, G, R, A bytes in memory; texture bytes too.
TEST_F(GfxTest, ColourBytesKeepTheirChannels) {
    device->SetRenderTarget(0, backBuffer);
    showDiffuse(device);
    // Red, green and blue all differ, so any swap is visible: red and blue exchanged would read
    // back as 0xFF302010.
    drawScreenRect(device, 0, 0, 8, 8, 0xFF102030u);
    IDirect3DTexture9* texture = makeTexture(device, 1, 1, {0xFF405060u});
    device->SetTexture(0, texture);
    // Only the colour argument changes. The texel and the vertex colour both have alpha 0xFF, so
    // the source of the alpha doesn't matter.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    drawScreenRect(device, 8, 0, 16, 8, 0xFFFFFFFFu);
    const Image image = readBack(backBuffer);
    EXPECT_EQ(image.at(2, 2), 0xFF102030u);
    EXPECT_EQ(image.at(10, 2), 0xFF405060u);
    texture->Release();
}

struct ClearCase {
    const char* name;
    // A viewport holds x, y, width and height where a RECT holds right and bottom: {8, 4, 20, 10}
    // covers columns 8 to 27 and rows 4 to 13, the RECT {8, 4, 28, 14}.
    D3DVIEWPORT9 viewport;
    bool scissorOn;
    RECT scissor;
    RECT cleared;  // what the clear must touch
};
class ClearArea : public GfxTestWithParam<ClearCase> {};

// Clear covers the viewport (within the scissor rectangle when that is on)
// and ignores the colour write mask.
TEST_P(ClearArea, ClearTouchesOnlyTheViewport) {
    const ClearCase& c = GetParam();
    Target target(device, 64, 64);
    device->SetRenderTarget(0, target.surface);
    // This clear must come before the viewport and scissor are narrowed, as it has to blacken the
    // whole target.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->SetViewport(&c.viewport);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, c.scissorOn);
    device->SetScissorRect(&c.scissor);
    // A mask of 0 would keep a draw from writing any channel; the clear after it must still write
    // all four.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    const Image image = readBack(target.surface);
    int wrong = 0;
    for (UINT y = 0; y < 64; ++y) {
        for (UINT x = 0; x < 64; ++x) {
            // The RECT fields are signed, so the counters are cast to int to keep the comparison
            // signed. Right and bottom are exclusive.
            const bool inside = static_cast<int>(x) >= c.cleared.left && static_cast<int>(x) < c.cleared.right &&
                                static_cast<int>(y) >= c.cleared.top && static_cast<int>(y) < c.cleared.bottom;
            if (image.at(x, y) != (inside ? 0xFFFFFFFFu : 0xFF000000u)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// With the scissor on, the two areas intersect: columns 8 to 27 with 0 to 11 leave 8 to 11, and
// rows 4 to 13 with 0 to 9 leave 4 to 9. ScissorOff sets a rectangle that must have no effect.
INSTANTIATE_TEST_SUITE_P(
    Gfx, ClearArea,
    ::testing::Values(ClearCase{"Whole", {0, 0, 64, 64, 0, 1}, false, {0, 0, 0, 0}, {0, 0, 64, 64}},
                      ClearCase{"Viewport", {8, 4, 20, 10, 0, 1}, false, {0, 0, 0, 0}, {8, 4, 28, 14}},
                      ClearCase{"ScissorOff", {8, 4, 20, 10, 0, 1}, false, {0, 0, 10, 10}, {8, 4, 28, 14}},
                      ClearCase{"ViewportAndScissor", {8, 4, 20, 10, 0, 1}, true, {0, 0, 12, 10}, {8, 4, 12, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// SetRenderTarget resets the viewport to the whole target, even the same target.
TEST_F(GfxTest, SetRenderTargetResetsTheViewport) {
    // Width and height differ, so swapping them would fail the checks below.
    Target target(device, 64, 32);
    device->SetRenderTarget(0, target.surface);
    // All six members differ from the values expected after the reset, so none of the checks can
    // pass by chance.
    const D3DVIEWPORT9 small{4, 4, 8, 8, 0.25f, 0.5f};
    device->SetViewport(&small);
    // Binding the surface that is already bound must still reset the viewport, so this call can't
    // be skipped as redundant.
    device->SetRenderTarget(0, target.surface);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Y, 0u);
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 32u);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    // A clear stays within the viewport. Reaching both opposite corners shows that the reset
    // governs the drawing as well as what GetViewport reports.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0);
    const Image image = readBack(target.surface);
    EXPECT_EQ(image.at(0, 0), 0xFF123456u);
    EXPECT_EQ(image.at(63, 31), 0xFF123456u);
}

// Pre-transformed quads ignore a viewport's offset: x, y are target pixels.
TEST_F(GfxTest, PretransformedVerticesAreTargetPixelsWhateverTheViewport) {
    Target target(device, 64, 64);
    device->SetRenderTarget(0, target.surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const D3DVIEWPORT9 viewport{16, 8, 32, 32, 0, 1};
    device->SetViewport(&viewport);
    showDiffuse(device);
    // The quad lies wholly inside the viewport, so clipping can't affect it. Were the offset
    // added, it would start at (36, 18) and leave (20, 10) black.
    drawScreenRect(device, 20, 10, 30, 20, 0xFFFFFFFFu);
    const Image image = readBack(target.surface);
    EXPECT_EQ(image.at(20, 10), 0xFFFFFFFFu);
    EXPECT_EQ(image.at(29, 19), 0xFFFFFFFFu);
    // Columns 30 and 19 are the first ones outside the quad on the right and on the left.
    EXPECT_EQ(image.at(30, 19), 0xFF000000u);
    EXPECT_EQ(image.at(19, 10), 0xFF000000u);
}

}  // namespace
}  // namespace gfxtest
