// Device state that outlives draws: state blocks, the constant registers and
// what a shader samples on a stage left empty.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/gfx_fixture.h"

namespace gfxtest {
namespace {

// Checks that state set on the device lasts beyond the draw or shader it was set for, and that
// state blocks bring it back. The ShaderConstants fixture draws a quad with tiny shaders and reads
// one pixel, whose colour tells which register the shader saw; EmptyStage builds on it to sample a
// stage with and without a texture. The state block tests set values, capture them, change them,
// apply the block and read back. The device keeps its state from step to step, so the order of the
// calls is part of each test.
constexpr const char* kSecondRegisterPS = "uniform vec4 c[2];\nvoid main() { oC0 = c[1]; }\n";
// Reads another register than the shader above and halves it, so the colour tells both which
// shader ran and which register it used.
constexpr const char* kHalfFirstRegisterPS = "uniform vec4 c[1];\nvoid main() { oC0 = c[0] * 0.5; }\n";

// Strip order: bottom left, top left, bottom right, top right. Corners at -1 and 1 span the whole
// viewport in clip space.
constexpr float kQuad[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};

class ShaderConstants : public GfxTest {
protected:
    void SetUp() override {
        // An override replaces the base SetUp, so it is called by hand, and first: the lines below
        // need its device.
        GfxTest::SetUp();
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                              D3DDECL_END()};
        ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), S_OK);
        ASSERT_EQ(device->CreateVertexShader(kPassVS, &vertexShader), S_OK);
        ASSERT_EQ(device->CreatePixelShader(kSecondRegisterPS, &second), S_OK);
        ASSERT_EQ(device->CreatePixelShader(kHalfFirstRegisterPS, &halfFirst), S_OK);
        device->SetVertexDeclaration(declaration);
        device->SetVertexShader(vertexShader);
        // Without the depth test, depth left by one draw can't hide the next quad, which has the
        // same z.
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
    }
    void TearDown() override {
        // Pointers may still be null here, because a failed ASSERT in SetUp leaves the later
        // objects uncreated and TearDown runs all the same. The objects are released before the
        // base fixture's turn.
        for (IUnknown* o : std::initializer_list<IUnknown*>{declaration, vertexShader, second, halfFirst}) {
            if (o != nullptr) o->Release();
        }
        GfxTest::TearDown();
    }
    // Draws the quad and returns pixel (10, 10) of the back buffer. The shader stays bound
    // afterwards, which the register test relies on when it sets a constant for the shader not in
    // use.
    uint32_t drawWith(IDirect3DPixelShader9* shader) {
        device->SetPixelShader(shader);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof kQuad[0]);
        return readBack(backBuffer).at(10, 10);
    }

    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* second = nullptr;
    IDirect3DPixelShader9* halfFirst = nullptr;
};

// The registers are the device's: a shader sees what was set while another
// shader was bound, and values survive switching away and back.
TEST_F(ShaderConstants, RegistersPersistAcrossShaderSwitches) {
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    device->SetPixelShaderConstantF(0, red, 1);
    device->SetPixelShaderConstantF(1, green, 1);
    EXPECT_TRUE(colourNear(drawWith(second), 0xFF00FF00u));
    // Half of red is 0.5 * 255 = 127.5, which may round either way, hence the comparison with a
    // tolerance.
    EXPECT_TRUE(colourNear(drawWith(halfFirst), 0xFF800000u));
    device->SetPixelShaderConstantF(1, blue, 1);  // set while the other shader is bound
    EXPECT_TRUE(colourNear(drawWith(halfFirst), 0xFF800000u));
    // This shader last ran with green in register 1; it must now see the blue that was set while
    // it wasn't bound.
    EXPECT_TRUE(colourNear(drawWith(second), 0xFF0000FFu));
    float back[8] = {};
    device->GetPixelShaderConstantF(0, back, 2);
    // The eight floats are two registers in a row: back[0] is the red of register 0 and back[6] is
    // element 2 of register 1, the 1 in blue.
    EXPECT_EQ(back[0], 1.0f);
    EXPECT_EQ(back[6], 1.0f);
}

TEST_F(ShaderConstants, RegistersOutsideTheFileAreRefused) {
    const float value[8] = {};
    // The whole range must fit, not just its start. 255 + 2 passes the 256 vertex registers and 31
    // + 2 passes the 32 pixel registers, while 30 + 2 = 32 just fits.
    EXPECT_TRUE(FAILED(device->SetVertexShaderConstantF(255, value, 2)));
    EXPECT_TRUE(FAILED(device->SetPixelShaderConstantF(31, value, 2)));
    EXPECT_EQ(device->SetPixelShaderConstantF(30, value, 2), S_OK);
}

// Clears, copies and presenting set write masks and the scissor test of
// their own; a draw after one of them obeys the render states set before it,
// though no state changed between the two draws.
TEST_F(ShaderConstants, DrawsAfterOtherOperationsKeepTheRenderStates) {
    Target copy(device, 32, 32);
    ASSERT_NE(copy.surface, nullptr);
    // The same size as the copy target, so StretchRect has nothing to scale.
    const RECT corner{0, 0, 32, 32};
    const struct {
        const char* name;
        std::function<void()> operation;
    } operations[] = {
        {"Clear", [&] { device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0); }},
        {"StretchRect", [&] { device->StretchRect(backBuffer, &corner, copy.surface, nullptr, D3DTEXF_NONE); }},
        {"Present", [&] { device->Present(nullptr, nullptr, nullptr, nullptr); }},
    };
    const float white[4] = {1, 1, 1, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1};
    const RECT scissor{0, 0, 20, 20};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
    for (const auto& o : operations) {
        SCOPED_TRACE(o.name);
        // Clear obeys the scissor, so the test is switched off while the whole back buffer is
        // blackened. The red-only mask can stay, as Clear ignores it.
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        device->SetPixelShaderConstantF(1, white, 1);
        // White through the red-only mask leaves green and blue at the 0 of the clear, and alpha
        // at its 0xFF.
        EXPECT_TRUE(colourNear(drawWith(second), 0xFFFF0000u));
        o.operation();
        // A constant is not a render state, so nothing here prompts the device to set its masks or
        // scissor again; it has to notice that the operation changed them.
        device->SetPixelShaderConstantF(1, grey, 1);
        // The steps of drawWith are repeated by hand because two pixels of the same image are
        // needed.
        device->SetPixelShader(second);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof kQuad[0]);
        const Image after = readBack(backBuffer);
        // With the mask lost this pixel would be grey, 0xFF808080. With the scissor lost, the
        // pixel at (100, 100) would turn red.
        EXPECT_TRUE(colourNear(after.at(10, 10), 0xFF800000u)) << "inside the scissor rectangle: red only";
        EXPECT_TRUE(colourNear(after.at(100, 100), 0xFF000000u)) << "outside the scissor rectangle: untouched";
    }
}

TEST_F(GfxTest, ShaderTextThatDoesNotCompileFailsCreation) {
    // Starts out non-null, so the null check proves that the failing call wrote to the pointer. It
    // is never dereferenced.
    IDirect3DPixelShader9* pixel = reinterpret_cast<IDirect3DPixelShader9*>(1);
    EXPECT_TRUE(FAILED(device->CreatePixelShader("void main() { oC0 = undefinedThing; }", &pixel)));
    EXPECT_EQ(pixel, nullptr);
    IDirect3DVertexShader9* vertex = nullptr;
    EXPECT_TRUE(FAILED(device->CreateVertexShader("not a shader", &vertex)));
    EXPECT_EQ(vertex, nullptr);
}

// Everything a D3DSBT_ALL block captures comes back on Apply.
TEST_F(GfxTest, StateBlockRestoresWhatItCaptured) {
    IDirect3DTexture9* textureA = makeTexture(device, 1, 1, {0xFFFF0000u});
    IDirect3DTexture9* textureB = makeTexture(device, 1, 1, {0xFF00FF00u});
    IDirect3DVertexBuffer9* buffer = nullptr;
    device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr);
    // Four different numbers, so that one element read back also shows that the order was kept.
    const float registers[4] = {1, 2, 3, 4};
    D3DMATRIX world{};
    for (int i = 0; i < 4; ++i) world.m[i][i] = 2.0f;
    const D3DVIEWPORT9 viewport{4, 8, 100, 50, 0.0f, 1.0f};

    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetTexture(0, textureA);
    device->SetStreamSource(0, buffer, 4, 28);
    device->SetVertexShaderConstantF(3, registers, 1);
    device->SetPixelShaderConstantF(1, registers, 1);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetViewport(&viewport);
    device->SetFVF(kScreenFvf);
    IDirect3DStateBlock9* block = nullptr;
    // Creating a D3DSBT_ALL block captures the state at once, so no call to Capture is needed.
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), S_OK);

    // Every value read back after Apply is changed here first; otherwise a block that restored
    // nothing could pass.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTexture(0, textureB);
    device->SetStreamSource(0, nullptr, 0, 0);
    const float zeros[4] = {};
    device->SetVertexShaderConstantF(3, zeros, 1);
    device->SetPixelShaderConstantF(1, zeros, 1);
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderTarget(0, backBuffer);  // resets the viewport
    block->Apply();

    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    device->GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_SELECTARG1));
    device->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_MIRROR));
    float read[4] = {};
    device->GetVertexShaderConstantF(3, read, 1);
    EXPECT_EQ(read[3], 4.0f);
    device->GetPixelShaderConstantF(1, read, 1);
    EXPECT_EQ(read[1], 2.0f);
    D3DMATRIX m{};
    device->GetTransform(D3DTS_WORLD, &m);
    EXPECT_EQ(m.m[1][1], 2.0f);
    D3DVIEWPORT9 v{};
    device->GetViewport(&v);
    EXPECT_EQ(v.X, 4u);
    EXPECT_EQ(v.Height, 50u);

    // The restored texture and blending are what the next draw uses.
    device->SetRenderTarget(0, backBuffer);
    // The block has restored its viewport {4, 8, 100, 50}, which leaves out pixel (3, 3). The
    // target is bound again before this clear to reset the viewport, so that the clear reaches
    // that pixel.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    block->Apply();
    // The second Apply brought the small viewport back, so it is reset once more before the draw.
    device->SetRenderTarget(0, backBuffer);
    drawScreenRect(device, 0, 0, 8, 8, 0xFFFFFFFFu);
    // Red from textureA is added to the blue of the clear, ONE and ONE: 0xFFFF0000 and 0xFF0000FF
    // give 0xFFFF00FF. Without blending the pixel would be plain red, and with textureB it would
    // contain green.
    EXPECT_TRUE(colourNear(readBack(backBuffer).at(3, 3), 0xFFFF00FFu));

    block->Release();
    buffer->Release();
    textureA->Release();
    textureB->Release();
}

// Capture takes the state of the moment, replacing what the block held.
TEST_F(GfxTest, CaptureRetakesTheState) {
    IDirect3DStateBlock9* block = nullptr;
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), S_OK);
    // Differs from what the block captured at creation, when depth writes had their default of
    // TRUE. If Capture did nothing, Apply would bring that TRUE back.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    block->Capture();
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    block->Apply();
    // Starts as 1 so that the check for FALSE can't pass if GetRenderState writes nothing.
    DWORD value = 1;
    device->GetRenderState(D3DRS_ZWRITEENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    block->Release();
}

// A texture released while bound leaves the stage empty, not dangling.
TEST_F(GfxTest, ReleasingABoundTextureUnbindsIt) {
    IDirect3DTexture9* texture = makeTexture(device, 1, 1, {0xFFFF0000u});
    device->SetTexture(0, texture);
    texture->Release();
    device->SetRenderTarget(0, backBuffer);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    // Green times the white of an empty stage stays green. With the default modulate, the red
    // texture would have turned it black.
    drawScreenRect(device, 0, 0, 8, 8, 0xFF00FF00u);
    // No texture: the stage's texture argument reads opaque white.
    EXPECT_EQ(readBack(backBuffer).at(2, 2), 0xFF00FF00u);
}

// A programmable shader sampling a stage without a texture reads opaque
// black, whatever texture an earlier draw left on that stage.
struct EmptyStageCase {
    const char* name;
    bool cube;
};

// ShaderConstants has no parameter of its own, so WithParamInterface adds one and the fixture's
// device setup is reused.
class EmptyStage : public ShaderConstants, public ::testing::WithParamInterface<EmptyStageCase> {
protected:
    void SetUp() override {
        ShaderConstants::SetUp();
        ASSERT_EQ(device->CreatePixelShader(GetParam().cube ? kSampleCubePS : kSample2DPS, &sampler), S_OK);
    }
    void TearDown() override {
        if (sampler != nullptr) sampler->Release();
        ShaderConstants::TearDown();
    }
    // A texture of the case's kind whose every texel is opaque red.
    IDirect3DBaseTexture9* redTexture() {
        // Two by two texels, hence four equal values.
        if (!GetParam().cube) return makeTexture(device, 2, 2, std::vector<uint32_t>(4, 0xFFFF0000u));
        IDirect3DCubeTexture9* cube = nullptr;
        device->CreateCubeTexture(2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr);
        for (int face = 0; face < 6; ++face) {
            IDirect3DSurface9* surface = nullptr;
            cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface);
            // The cube is filled by clearing each face as a render target. The last face stays
            // bound after the loop, until draw() binds its own target.
            device->SetRenderTarget(0, surface);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
            surface->Release();
        }
        return cube;
    }
    // The colour the sampling shader draws into a fresh target.
    uint32_t draw() {
        Target target(device, 4, 4);
        device->SetRenderTarget(0, target.surface);
        // Transparent white is neither of the expected colours, so a draw that left no pixels
        // would fail both checks.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFFu, 1.0f, 0);
        device->SetPixelShader(sampler);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof kQuad[0]);
        return readBack(target.surface).at(1, 1);
    }

    static constexpr const char* kSample2DPS =
        "uniform sampler2D s0;\nvoid main() { oC0 = texture(s0, vec2(0.5, 0.5)); }\n";
    // The largest component is z, so the direction meets the positive z face. The faces are all
    // one colour, so the exact spot doesn't matter.
    static constexpr const char* kSampleCubePS =
        "uniform samplerCube s0;\nvoid main() { oC0 = texture(s0, vec3(0.3, 0.5, 0.8)); }\n";
    IDirect3DPixelShader9* sampler = nullptr;
};

TEST_P(EmptyStage, ReadsOpaqueBlackNotTheTextureOfTheDrawBefore) {
    IDirect3DBaseTexture9* red = redTexture();
    ASSERT_NE(red, nullptr);
    device->SetTexture(0, red);
    // Proves that the shader does sample the texture, and leaves it in use by the draw just before
    // the stage is emptied.
    EXPECT_EQ(draw(), 0xFFFF0000u);
    device->SetTexture(0, nullptr);
    // This differs from the fixed-function stage, where a missing texture reads as opaque white.
    EXPECT_EQ(draw(), 0xFF000000u);
    red->Release();
}

// A GL texture unit keeps separate bindings for 2D and cube textures, so an empty stage has to be
// covered for both kinds.
INSTANTIATE_TEST_SUITE_P(Gfx, EmptyStage, ::testing::Values(EmptyStageCase{"Texture2D", false}, EmptyStageCase{"Cube", true}),
                         [](const ::testing::TestParamInfo<EmptyStageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gfxtest
