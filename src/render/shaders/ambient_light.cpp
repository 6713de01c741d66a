#include "render/shaders/glsl_pieces.h"
#include "render/shaders/shader_text.h"

// The ambient pass: the two diffuse maps times the ambient colour, alpha from
// the first map for transparent subsets.
namespace shader_text {

const char* const ambientLightVS =
    GLSL_REGISTERS(VS_vAmbientLight + 1)
    GLSL_CLIP_POSITION
    GLSL_CONSTANT(vAmbientLight, VS_vAmbientLight, "")
    R"(
layout(location = POSITION0) in vec4 inPosition;
layout(location = COLOR0) in vec4 inColour;
layout(location = TEXCOORD0) in vec4 inSet0;
layout(location = TEXCOORD1) in vec4 inSet1;

void main() {
    oPos = clipPosition(vec4(inPosition.xyz, 1.0));
    vD0 = inColour * vAmbientLight;
    vT0 = vec4(inSet0.xy, 0.0, 1.0);
    vT1 = vec4(inSet1.xy, 0.0, 1.0);
}
)";

// `transparent` is 1 for a subset drawn with its own blend factors, else 0.
constexpr char kAmbientLightPS[] =
    GLSL_REGISTERS(PS_transparent + 1)
    GLSL_CONSTANT(transparent, PS_transparent, ".x")
    R"(
uniform sampler2D s0;
uniform sampler2D s1;
#define diff1Sampler s0
#define diff2Sampler s1

void main() {
    vec4 d1 = texture(diff1Sampler, vT0.xy);
    vec4 d2 = texture(diff2Sampler, vT1.xy);
    oC0 = vec4(combineDiffuse(d1, d2) * vD0.rgb, d1.a * vD0.a * transparent);
}
)";
constexpr auto kAmbientLightTexts = diffuseVariants("", kAmbientLightPS);

const char* const ambientLightPS[kPixelShaderVariants] = GLSL_VARIANT_POINTERS(kAmbientLightTexts);

}  // namespace shader_text
