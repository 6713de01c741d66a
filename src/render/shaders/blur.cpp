/*
 * Computes seven shifted texture coordinates per vertex and sums the seven weighted samples per
 * pixel. Tap i uses `offset` i, varying vT i and weight `w` i, so the caller must fill both
 * register runs in the same order. Offsets along one axis blur in that direction only; a second
 * pass along the other axis completes the blur.
 */
#include "render/shaders/glsl_pieces.h"
#include "render/shaders/shader_text.h"

// One pass of the separable seven-tap blur over a clip-space quad: the
// caller puts the tap offsets (in texture units) into the vertex registers
// and the tap weights into the pixel registers.
namespace shader_text {

// The offsets are the same for the whole quad, so adding them at the corners interpolates to the
// same coordinates as adding them per pixel.
const char* const blurVS =
    GLSL_REGISTERS(VS_offset0 + 7)
    GLSL_CONSTANT(offset0, VS_offset0 + 0, ".xy")
    GLSL_CONSTANT(offset1, VS_offset0 + 1, ".xy")
    GLSL_CONSTANT(offset2, VS_offset0 + 2, ".xy")
    GLSL_CONSTANT(offset3, VS_offset0 + 3, ".xy")
    GLSL_CONSTANT(offset4, VS_offset0 + 4, ".xy")
    GLSL_CONSTANT(offset5, VS_offset0 + 5, ".xy")
    GLSL_CONSTANT(offset6, VS_offset0 + 6, ".xy")
    R"(
layout(location = POSITION0) in vec4 inPosition;
layout(location = TEXCOORD0) in vec4 inSet0;

void main() {
    oPos = vec4(inPosition.xyz, 1.0);
    vec2 uv = inSet0.xy;
    vT0 = vec4(uv + offset0, 0.0, 1.0);
    vT1 = vec4(uv + offset1, 0.0, 1.0);
    vT2 = vec4(uv + offset2, 0.0, 1.0);
    vT3 = vec4(uv + offset3, 0.0, 1.0);
    vT4 = vec4(uv + offset4, 0.0, 1.0);
    vT5 = vec4(uv + offset5, 0.0, 1.0);
    vT6 = vec4(uv + offset6, 0.0, 1.0);
}
)";

// The weights are used as given: if they add up to 0.5, a uniform picture comes out half as
// bright. Alpha is written as 0.
const char* const blurPS =
    GLSL_REGISTERS(PS_w0 + 7)
    GLSL_CONSTANT(w0, PS_w0 + 0, ".x")
    GLSL_CONSTANT(w1, PS_w0 + 1, ".x")
    GLSL_CONSTANT(w2, PS_w0 + 2, ".x")
    GLSL_CONSTANT(w3, PS_w0 + 3, ".x")
    GLSL_CONSTANT(w4, PS_w0 + 4, ".x")
    GLSL_CONSTANT(w5, PS_w0 + 5, ".x")
    GLSL_CONSTANT(w6, PS_w0 + 6, ".x")
    R"(
uniform sampler2D s0;
#define FilterMapSampler s0

void main() {
    vec3 sum = w0 * texture(FilterMapSampler, vT0.xy).rgb
             + w1 * texture(FilterMapSampler, vT1.xy).rgb
             + w2 * texture(FilterMapSampler, vT2.xy).rgb
             + w3 * texture(FilterMapSampler, vT3.xy).rgb
             + w4 * texture(FilterMapSampler, vT4.xy).rgb
             + w5 * texture(FilterMapSampler, vT5.xy).rgb
             + w6 * texture(FilterMapSampler, vT6.xy).rgb;
    oC0 = vec4(sum, 0.0);
}
)";

}  // namespace shader_text
