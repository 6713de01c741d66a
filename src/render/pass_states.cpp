// The table of pass states and the one function that applies a row.
#include "render/pass_states.h"

#include "render/device.h"
#include "render/shader_set.h"

using namespace platform;

int32_t currentPass = kPassDepth;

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

constexpr PassBlend kAdd{D3DBLEND_ONE, D3DBLEND_ONE};
constexpr PassBlend kNoColour{D3DBLEND_ZERO, D3DBLEND_ZERO};
constexpr PassBlend kOverByAlpha{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};

// The screen quads of the effects are pre-transformed vertices
// (render/screen_vertex.h) drawn on the fixed-function path.
constexpr PassProgram kTexturedQuadProgram{nullptr, nullptr, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                  PassPixelShaders::kFixedFunction};
constexpr PassProgram kTwoSetQuadProgram{nullptr, nullptr, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2,
                                        PassPixelShaders::kFixedFunction};
constexpr PassProgram kColouredQuadProgram{nullptr, nullptr, D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
                                          PassPixelShaders::kFixedFunction};

}  // namespace

// The depth pass writes depth only. It draws over the scene target just
// cleared to zero, where its blending (ZERO, ZERO) would write the zero
// already there, so its colour writes are masked off. The light passes add
// up over the laid depth without writing it; the shadow map pass writes
// distances (and its own depth) into the cube faces unblended, with the
// camera set up for each face. The alpha objects are drawn after the image
// effects, with the depth use the effects left (off when any ran).
//
// The image effects start from every channel written and the default
// stage cascade (a scene without lights ends with the depth pass, which
// writes no channel). The glow runs inside a saved state block, so the
// streak and the accumulation after it find the state the glow found.
const PassState kPassStates[15] = {
    {.pass = kPassDepth,
     .name = "depthPass",
     .program = PassProgram{&writeToZBufferVS, &writeToZBufferDecl, 0, PassPixelShaders::kFixedFunction},
     .unbindsTangents = true,
     .alphaBlend = TRUE,
     .blend = kNoColour,
     .colourWrites = kNoChannels,
     .depth = DepthUse::kTestAndWrite,
     .shadeMode = D3DSHADE_FLAT,
     .stages = {kColourOnly, kOff, kOff, kOff, kOff},
     .emptyStages = kAllStages},
    {.pass = kPassAmbient,
     .name = "ambientPass",
     .program = PassProgram{&ambientLightVS, &ambientLightDecl, 0, PassPixelShaders::kAmbientLight},
     .unbindsTangents = true,
     .alphaBlend = TRUE,
     .blend = kAdd,
     .colourWrites = kAllChannels,
     .depth = DepthUse::kTestOnly,
     .shadeMode = D3DSHADE_GOURAUD,
     .stages = {kDiffuseMap, kDiffuseMap, kOff, kOff, kOff}},
    {.pass = kPassShadowMap,
     .name = "shadowMapPass",
     .program = PassProgram{&WriteToShadowMapVS, &shadowWriteDecl, 0, PassPixelShaders::kWriteToShadowMap},
     .unbindsTangents = true,
     .alphaBlend = FALSE,
     .blend = kAdd,
     .colourWrites = kAllChannels,
     .depth = DepthUse::kTestAndWrite,
     .shadeMode = D3DSHADE_GOURAUD,
     .stages = {kColourOnly, kOff, kOff, kOff, kOff},
     .emptyStages = kAllStages},
    {.pass = kPassPointLight,
     .name = "pointLightPass",
     .program = PassProgram{&pointLightVS, &pointLightDecl, 0, PassPixelShaders::kPointLight},
     .alphaBlend = TRUE,
     .blend = kAdd,
     .colourWrites = kAllChannels,
     .depth = DepthUse::kTestOnly,
     .shadeMode = D3DSHADE_GOURAUD,
     .stages = {kModulate, kModulate, kModulate, kModulate, kColourOnly},
     .distanceCube = true},
    {.pass = kPassGlowSource,
     .name = "glowSourcePass",
     .program = PassProgram{&renderGlowSourceVS, &renderGlowSourceDecl, 0, PassPixelShaders::kRenderGlowSource},
     .unbindsTangents = true,
     .alphaBlend = TRUE,
     .blend = kAdd,
     .colourWrites = kAllChannels,
     .depth = DepthUse::kTestOnly,
     .shadeMode = D3DSHADE_GOURAUD,
     .stages = {kColourOnly, kOff, kOff, kOff, kOff}},
    // Fixed-function pixels: the vertex alpha and the white texture that
    // every subset binds on stage 0.
    {.pass = kPassAlphaObject,
     .name = "alphaObjectPass",
     .program = PassProgram{&renderAlphaObjectVS, &renderAlphaObjectDecl, 0, PassPixelShaders::kFixedFunction},
     .unbindsTangents = true,
     .alphaBlend = TRUE,
     .blend = kAdd,
     .colourWrites = kAllChannels,
     .shadeMode = D3DSHADE_GOURAUD,
     .stages = {kColourOnly, kOff, kOff, kOff, kOff},
     .emptyStages = 0b00010},

    {.pass = kPassImageEffects,
     .name = "imageEffects",
     .colourWrites = kAllChannels,
     .stages = {kDiffuseMap, kOff, kOff, kOff, kOff}},
    // rgb x alpha x strength into the glow texture, unblended.
    {.pass = kPassGlowMask,
     .name = "glowMask",
     .program = PassProgram{&mulGlowSourceVS, &mulGlowSourceDecl, 0, PassPixelShaders::kMulGlowSource},
     .unbindsTangents = true,
     .alphaBlend = FALSE,
     .depth = DepthUse::kOff},
    // Each blur pass replaces its destination; the taps reach past the
    // edges of the glow textures and come back mirrored.
    {.pass = kPassBlur,
     .name = "blurPasses",
     .program = PassProgram{&blurVS, &blurDecl, 0, PassPixelShaders::kBlur},
     .alphaBlend = FALSE,
     .addressing = D3DTADDRESS_MIRROR},
    {.pass = kPassGlowAdded,
     .name = "glowAdded",
     .program = kTexturedQuadProgram,
     .alphaBlend = TRUE,
     .blend = kAdd},
    {.pass = kPassGlowAlone,
     .name = "glowAlone",
     .program = kTexturedQuadProgram,
     .alphaBlend = FALSE,
     .blend = kAdd},
    // The copy at the vertices' 20 % alpha.
    {.pass = kPassStreak,
     .name = "applyStreak",
     .program = kTexturedQuadProgram,
     .alphaBlend = TRUE,
     .blend = kOverByAlpha,
     .depth = DepthUse::kOff,
     .stages = {kDiffuseMap},
     .alphaArgument = D3DTA_DIFFUSE},
    // Stage 1 mixes the scene (texture 1) into the accumulation (stage 0's
    // result) by the vertices' alpha.
    {.pass = kPassAccumulation,
     .name = "applyAccumulation",
     .program = kTwoSetQuadProgram,
     .alphaBlend = FALSE,
     .depth = DepthUse::kOff,
     .stages = {{D3DTOP_MODULATE, {}}, {D3DTOP_BLENDDIFFUSEALPHA, {}}}},
    // The scene target over the back buffer by its alpha.
    {.pass = kPassComposite,
     .name = "compositeLayer",
     .program = kTexturedQuadProgram,
     .alphaBlend = TRUE,
     .blend = kOverByAlpha,
     .depth = DepthUse::kOff,
     .stages = {kDiffuseMap},
     .alphaArgument = D3DTA_TEXTURE},
    // The vertex colour alone, by its alpha.
    {.pass = kPassFade,
     .name = "drawFade",
     .program = kColouredQuadProgram,
     .alphaBlend = TRUE,
     .blend = kOverByAlpha,
     .depth = DepthUse::kOff,
     .stages = {{D3DTOP_DISABLE, D3DTOP_SELECTARG1}},
     .alphaArgument = D3DTA_DIFFUSE},
};

const PassState& passState(int32_t pass) {
    for (const PassState& state : kPassStates) {
        if (state.pass == pass) return state;
    }
    return kPassStates[0];
}

IDirect3DPixelShader9* passPixelShader(const PassState& state, int variant, bool shadowed) {
    if (!state.program) return nullptr;
    switch (state.program->pixelShaders) {
        case PassPixelShaders::kWriteToShadowMap: return WriteToShadowMapPS;
        case PassPixelShaders::kAmbientLight: return ambientLightPS[variant];
        case PassPixelShaders::kPointLight: return shadowed ? pointLightShadowPS[variant] : pointLightPS[variant];
        case PassPixelShaders::kRenderGlowSource: return renderGlowSourcePS;
        case PassPixelShaders::kMulGlowSource: return mulGlowSourcePS;
        case PassPixelShaders::kBlur: return blurPS;
        case PassPixelShaders::kFixedFunction: break;
    }
    return nullptr;
}

void applyPassState(const PassState& state, bool shadowed) {
    if (state.program) {
        const PassProgram& program = *state.program;
        device->SetVertexShader(program.vertexShader != nullptr ? *program.vertexShader : nullptr);
        if (program.declaration != nullptr)
            device->SetVertexDeclaration(*program.declaration);
        else
            device->SetFVF(program.fvf);
        device->SetPixelShader(passPixelShader(state, 0, shadowed));
    }
    if (state.unbindsTangents) device->SetStreamSource(1, nullptr, 0, 0);

    if (state.alphaBlend) device->SetRenderState(D3DRS_ALPHABLENDENABLE, *state.alphaBlend);
    if (state.blend) {
        device->SetRenderState(D3DRS_SRCBLEND, state.blend->source);
        device->SetRenderState(D3DRS_DESTBLEND, state.blend->destination);
    }
    if (state.colourWrites) device->SetRenderState(D3DRS_COLORWRITEENABLE, *state.colourWrites);
    if (state.depth != DepthUse::kKept) {
        device->SetRenderState(D3DRS_ZENABLE, state.depth == DepthUse::kOff ? FALSE : TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, state.depth == DepthUse::kTestAndWrite ? TRUE : FALSE);
    }
    if (state.shadeMode) device->SetRenderState(D3DRS_SHADEMODE, *state.shadeMode);

    for (DWORD stage = 0; stage < kPassStages; ++stage) {
        const StageOps& ops = state.stages[stage];
        if (ops.colour) device->SetTextureStageState(stage, D3DTSS_COLOROP, *ops.colour);
        if (ops.alpha) device->SetTextureStageState(stage, D3DTSS_ALPHAOP, *ops.alpha);
        if (state.emptyStages & (1u << stage)) device->SetTexture(stage, nullptr);
    }
    if (state.alphaArgument) device->SetTextureStageState(0, D3DTSS_ALPHAARG1, *state.alphaArgument);
    if (state.addressing) {
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, *state.addressing);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, *state.addressing);
    }
    if (state.distanceCube) device->SetTexture(kPassStages - 1, shadowTexture);
}

PassScope::PassScope(DrawPass pass, bool shadowed) : group_(passState(pass).name) {
    currentPass = pass;
    applyPassState(passState(pass), shadowed);
}
