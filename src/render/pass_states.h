#pragma once
#include <cstdint>
#include <optional>

#include "platform/gfx/d3d9.h"
#include "render/pass_group.h"

// The device state of every pass of a layer, written once as a table: what
// the pass draws with before its first draw. The scene's passes state all of
// their state; the subsets then set only what their material chooses
// (textures, alpha arguments, the pixel shader variant and, in the ambient
// pass, the blend factors of transparent subsets). The image effects and the
// steps that lay the layer onto the screen state only what they change and
// draw with the rest as the pass before them left it: a field without a
// value is kept.

// The passes, by the number currentPass holds while a scene pass draws.
enum DrawPass : int32_t {
    kPassDepth = 0,
    kPassAmbient = 1,
    kPassShadowMap = 2,
    kPassPointLight = 4,
    kPassGlowSource = 6,
    kPassAlphaObject = 7,
    // The image effects and the screen; currentPass stays as the scene's last.
    kPassImageEffects,  // the state every effect starts from
    kPassGlowMask,      // the glow source copied out of the picture
    kPassBlur,
    kPassGlowAdded,     // the blurred glow over the picture
    kPassGlowAlone,     // the same in the glow-only view
    kPassStreak,
    kPassAccumulation,
    kPassComposite,
    kPassFade,
};

// The scene pass being drawn.
extern int32_t currentPass;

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
    kMulGlowSource,
    kBlur,
};

// What a pass draws with: a vertex shader (null: the fixed-function vertex
// path) fed through a declaration, or, without one, through an FVF.
struct PassProgram {
    platform::IDirect3DVertexShader9* const* vertexShader;
    platform::IDirect3DVertexDeclaration9* const* declaration;
    platform::DWORD fvf;
    PassPixelShaders pixelShaders;
};

enum class DepthUse : uint8_t {
    kKept,
    kTestAndWrite,
    kTestOnly,
    kOff,  // neither tested nor written
};

struct PassBlend {
    platform::D3DBLEND source, destination;
};

// D3DTSS_COLOROP and D3DTSS_ALPHAOP of a stage.
struct StageOps {
    std::optional<platform::D3DTEXTUREOP> colour = {}, alpha = {};
};

struct PassState {
    DrawPass pass;
    // The debug group of a scene pass, and of an effect that is a step of
    // the frame of its own (the glow's rows run inside its "applyGlow").
    const char* name;
    std::optional<PassProgram> program = {};
    // Stream 1 carries the point light pass's tangents, bound per object;
    // the passes before and after it draw with it unbound.
    bool unbindsTangents = false;
    std::optional<platform::BOOL> alphaBlend = {};
    std::optional<PassBlend> blend = {};
    // D3DRS_COLORWRITEENABLE: the channels of the target the pass writes.
    std::optional<platform::DWORD> colourWrites = {};
    DepthUse depth = DepthUse::kKept;
    std::optional<platform::D3DSHADEMODE> shadeMode = {};
    StageOps stages[kPassStages] = {};
    // D3DTSS_ALPHAARG1 of stage 0.
    std::optional<platform::DWORD> alphaArgument = {};
    // D3DSAMP_ADDRESSU and D3DSAMP_ADDRESSV of sampler 0.
    std::optional<platform::D3DTEXTUREADDRESS> addressing = {};
    // Bit s: stage s holds no texture at the start of the pass.
    uint8_t emptyStages = 0;
    // The distance cube of the current light on stage 4.
    bool distanceCube = false;
};

// One row per pass: the scene's passes in the order a layer draws them, then
// the image effects and the screen's steps in theirs.
extern const PassState kPassStates[15];

// The row of a pass.
const PassState& passState(int32_t pass);

// The pixel shader a pass draws a subset of that variant with; `shadowed`
// picks the shadow-testing point light shaders.
platform::IDirect3DPixelShader9* passPixelShader(const PassState& state, int variant, bool shadowed);

// Puts the row's state on the device, its pixel shader for variant 0, and
// leaves the fields without a value as they are. Expects the shader set and
// the device objects to exist. The graphics layer skips the calls whose
// value the device already holds.
void applyPassState(const PassState& state, bool shadowed = false);

// A scene pass from set-up to its last draw: makes it currentPass, applies
// its row and names its draws as the row's debug group.
class PassScope {
public:
    explicit PassScope(DrawPass pass, bool shadowed = false);
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    PassGroup group_;
};
