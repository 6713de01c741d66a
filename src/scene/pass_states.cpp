// The table of pass states and the one function that applies a row.
#include "scene/pass_states.h"

#include "render/device.h"
#include "render/shader_set.h"

using namespace platform;

namespace {

constexpr StageOps kOff{D3DTOP_DISABLE, D3DTOP_DISABLE};
// Stage 0 of the passes whose pixels are computed without the stage
// cascade (a pixel shader, or blending that keeps nothing of the colour):
// colour as the default cascade, no alpha operation.
constexpr StageOps kColourOnly{D3DTOP_MODULATE, D3DTOP_DISABLE};
constexpr StageOps kDiffuseMap{D3DTOP_MODULATE, D3DTOP_SELECTARG1};
constexpr StageOps kModulate{D3DTOP_MODULATE, D3DTOP_MODULATE};
constexpr uint8_t kAllStages = (1u << kPassStages) - 1;
constexpr DWORD kNoChannels = 0;

}  // namespace

// The depth pass writes depth only. It draws over the scene target just
// cleared to zero, where its blending (ZERO, ZERO) would write the zero
// already there, so its colour writes are masked off. The light passes add
// up over the laid depth without writing it; the shadow map pass writes
// distances (and its own depth) into the cube faces unblended, with the
// camera set up for each face.
const PassState kPassStates[6] = {
    {kPassDepth, "depthPass", &writeToZBufferVS, &writeToZBufferDecl, PassPixelShaders::kFixedFunction, false,
     TRUE, D3DBLEND_ZERO, D3DBLEND_ZERO, kNoChannels, DepthUse::kTestAndWrite, D3DSHADE_FLAT,
     {kColourOnly, kOff, kOff, kOff, kOff}, kAllStages, false},
    {kPassAmbient, "ambientPass", &ambientLightVS, &ambientLightDecl, PassPixelShaders::kAmbientLight, false,
     TRUE, D3DBLEND_ONE, D3DBLEND_ONE, kAllChannels, DepthUse::kTestOnly, D3DSHADE_GOURAUD,
     {kDiffuseMap, kDiffuseMap, kOff, kOff, kOff}, 0, false},
    {kPassShadowMap, "shadowMapPass", &WriteToShadowMapVS, &shadowWriteDecl, PassPixelShaders::kWriteToShadowMap,
     false, FALSE, D3DBLEND_ONE, D3DBLEND_ONE, kAllChannels, DepthUse::kTestAndWrite, D3DSHADE_GOURAUD,
     {kColourOnly, kOff, kOff, kOff, kOff}, kAllStages, false},
    {kPassPointLight, "pointLightPass", &pointLightVS, &pointLightDecl, PassPixelShaders::kPointLight, true,
     TRUE, D3DBLEND_ONE, D3DBLEND_ONE, kAllChannels, DepthUse::kTestOnly, D3DSHADE_GOURAUD,
     {kModulate, kModulate, kModulate, kModulate, kColourOnly}, 0, true},
    {kPassGlowSource, "glowSourcePass", &renderGlowSourceVS, &renderGlowSourceDecl,
     PassPixelShaders::kRenderGlowSource, false, TRUE, D3DBLEND_ONE, D3DBLEND_ONE, kAllChannels, DepthUse::kTestOnly,
     D3DSHADE_GOURAUD, {kColourOnly, kOff, kOff, kOff, kOff}, 0, false},
    // Fixed-function pixels: the vertex alpha and the white texture that
    // every subset binds on stage 0.
    {kPassAlphaObject, "alphaObjectPass", &renderAlphaObjectVS, &renderAlphaObjectDecl,
     PassPixelShaders::kFixedFunction, false, TRUE, D3DBLEND_ONE, D3DBLEND_ONE, kAllChannels, DepthUse::kAsLeft,
     D3DSHADE_GOURAUD, {kColourOnly, kOff, kOff, kOff, kOff}, 0b00010, false},
};

const PassState& passState(int32_t pass) {
    for (const PassState& state : kPassStates) {
        if (state.pass == pass) return state;
    }
    return kPassStates[0];
}

IDirect3DPixelShader9* passPixelShader(const PassState& state, int variant, bool shadowed) {
    switch (state.pixelShaders) {
        case PassPixelShaders::kWriteToShadowMap: return WriteToShadowMapPS;
        case PassPixelShaders::kAmbientLight: return ambientLightPS[variant];
        case PassPixelShaders::kPointLight: return shadowed ? pointLightShadowPS[variant] : pointLightPS[variant];
        case PassPixelShaders::kRenderGlowSource: return renderGlowSourcePS;
        case PassPixelShaders::kFixedFunction: break;
    }
    return nullptr;
}

void applyPassState(const PassState& state, bool shadowed) {
    device->SetVertexShader(*state.vertexShader);
    device->SetVertexDeclaration(*state.declaration);
    device->SetPixelShader(passPixelShader(state, 0, shadowed));
    if (!state.tangentStream) device->SetStreamSource(1, nullptr, 0, 0);

    device->SetRenderState(D3DRS_ALPHABLENDENABLE, state.alphaBlend);
    device->SetRenderState(D3DRS_SRCBLEND, state.sourceBlend);
    device->SetRenderState(D3DRS_DESTBLEND, state.destinationBlend);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, state.colourWrites);
    if (state.depth != DepthUse::kAsLeft) {
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, state.depth == DepthUse::kTestAndWrite ? TRUE : FALSE);
    }
    device->SetRenderState(D3DRS_SHADEMODE, state.shadeMode);

    for (DWORD stage = 0; stage < kPassStages; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, state.stages[stage].colour);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, state.stages[stage].alpha);
        if (state.emptyStages & (1u << stage)) device->SetTexture(stage, nullptr);
    }
    if (state.distanceCube) device->SetTexture(kPassStages - 1, shadowTexture);
}

PassScope::PassScope(DrawPass pass, bool shadowed) : group_(passState(pass).name) {
    currentPass = pass;
    applyPassState(passState(pass), shadowed);
}
