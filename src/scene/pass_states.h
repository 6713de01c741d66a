#pragma once
#include <cstdint>

#include "platform/gfx/d3d9.h"
#include "render/pass_group.h"
#include "scene/scene_drawing.h"

// The device state of each drawing pass, written once: what the pass
// draws with before its first subset. The subsets then set only what their
// material chooses (textures, alpha arguments, the pixel shader variant
// and, in the ambient pass, the blend factors of transparent subsets).

// The texture stages the passes use.
constexpr platform::DWORD kPassStages = 5;

// D3DRS_COLORWRITEENABLE of every channel, the device's default: every pass
// but the depth pass draws with it, and so do the image effects after them.
constexpr platform::DWORD kAllChannels = platform::D3DCOLORWRITEENABLE_RED | platform::D3DCOLORWRITEENABLE_GREEN |
                                         platform::D3DCOLORWRITEENABLE_BLUE | platform::D3DCOLORWRITEENABLE_ALPHA;

// The pixel shaders of a pass: none (fixed-function pixels), one, or an
// array indexed by the subset's pixel shader variant.
enum class PassPixelShaders : uint8_t {
    kFixedFunction,
    kWriteToShadowMap,
    kAmbientLight,
    kPointLight,  // pointLightShadowPS when the layer has shadows
    kRenderGlowSource,
};

enum class DepthUse : uint8_t {
    kTestAndWrite,
    kTestOnly,
    // As the image effects before the pass left it: the alpha objects are
    // drawn after the effects, which may have switched the depth test off.
    kAsLeft,
};

struct StageOps {
    platform::D3DTEXTUREOP colour, alpha;
};

struct PassState {
    DrawPass pass;
    const char* name;  // the pass's debug group
    platform::IDirect3DVertexShader9* const* vertexShader;
    platform::IDirect3DVertexDeclaration9* const* declaration;
    PassPixelShaders pixelShaders;
    // Stream 1 carries the tangents, bound per object; otherwise unbound.
    bool tangentStream;
    platform::BOOL alphaBlend;
    platform::D3DBLEND sourceBlend, destinationBlend;
    // D3DRS_COLORWRITEENABLE: the channels of the target the pass writes.
    platform::DWORD colourWrites;
    DepthUse depth;
    platform::D3DSHADEMODE shadeMode;
    StageOps stages[kPassStages];
    // Bit s: stage s holds no texture at the start of the pass.
    uint8_t emptyStages;
    // The distance cube of the current light on stage 4.
    bool distanceCube;
};

// One row per pass, in the order RenderLightingPasses and the frame draw them.
extern const PassState kPassStates[6];

// The row of a pass.
const PassState& passState(int32_t pass);

// The pixel shader a pass draws a subset of that variant with; `shadowed`
// picks the shadow-testing point light shaders.
platform::IDirect3DPixelShader9* passPixelShader(const PassState& state, int variant, bool shadowed);

// Puts the row's state on the device, its pixel shader for variant 0.
// Expects the shader set and the device objects to exist. The graphics
// layer skips the calls whose value the device already holds.
void applyPassState(const PassState& state, bool shadowed);

// A pass from set-up to its last draw: makes it currentPass, applies its
// row and names its draws as the row's debug group.
class PassScope {
public:
    explicit PassScope(DrawPass pass, bool shadowed = false);
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    PassGroup group_;
};
