#include "render/shaders/glsl_pieces.h"
#include "render/shaders/shader_text.h"

// The glow source: meshes write their glow map premultiplied by its alpha,
// and the copied picture becomes the glow to blur, rgb times its alpha mask.
namespace shader_text {

// Set 4 of the mesh vertex, declared as TEXCOORD0 by renderGlowSourceDecl.
const char* const renderGlowSourceVS =
    GLSL_REGISTERS(VS_mWVP + 4)
    GLSL_CLIP_POSITION
    R"(
layout(location = POSITION0) in vec4 inPosition;
layout(location = TEXCOORD0) in vec4 inGlowSet;

void main() {
    oPos = clipPosition(vec4(inPosition.xyz, 1.0));
    vT0 = vec4(inGlowSet.xy, 0.0, 1.0);
}
)";

const char* const renderGlowSourcePS = R"(
uniform sampler2D s0;
#define glowMapSampler s0

void main() {
    vec4 g = texture(glowMapSampler, vT0.xy);
    oC0 = vec4(g.rgb * g.a, g.a);
}
)";

// A clip-space quad: position as given.
const char* const mulGlowSourceVS =
    GLSL_REGISTERS(VS_glowStrength + 1)
    GLSL_CONSTANT(glowStrength, VS_glowStrength, ".x")
    R"(
layout(location = POSITION0) in vec4 inPosition;
layout(location = COLOR0) in vec4 inColour;
layout(location = TEXCOORD0) in vec4 inSet0;

void main() {
    oPos = vec4(inPosition.xyz, 1.0);
    vD0 = vec4(inColour.rgb, inColour.a * glowStrength);
    vT0 = vec4(inSet0.xy, 0.0, 1.0);
}
)";

const char* const mulGlowSourcePS = R"(
uniform sampler2D s0;
#define glowMapSampler s0

void main() {
    vec4 g = texture(glowMapSampler, vT0.xy);
    oC0 = vec4(g.rgb * g.a * vD0.a * 10.0, 1.0);
}
)";

}  // namespace shader_text
