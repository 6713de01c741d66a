#include "render/shaders/glsl_pieces.h"
#include "render/shaders/shader_text.h"

// One pass of the separable seven-tap blur over a clip-space quad: the
// caller puts the tap offsets (in texture units) into the vertex registers
// and the tap weights into the pixel registers.
namespace shader_text {

const char* const blurVS = R"(
uniform vec4 c[7];
#define offset0 c[0].xy
#define offset1 c[1].xy
#define offset2 c[2].xy
#define offset3 c[3].xy
#define offset4 c[4].xy
#define offset5 c[5].xy
#define offset6 c[6].xy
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

const char* const blurPS = R"(
uniform vec4 c[7];
#define w0 c[0].x
#define w1 c[1].x
#define w2 c[2].x
#define w3 c[3].x
#define w4 c[4].x
#define w5 c[5].x
#define w6 c[6].x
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
