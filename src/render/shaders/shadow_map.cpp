#include "render/shaders/glsl_pieces.h"
#include "render/shaders/shader_text.h"

// The distance map of a point light: each face of the R32F cube holds, per
// pixel, the squared distance from the light to the nearest surface.
namespace shader_text {

const char* const writeToShadowMapVS =
    GLSL_REGISTERS(VS_vLightPosition + 1)
    GLSL_CLIP_POSITION
    GLSL_WORLD_TRANSFORMS
    GLSL_CONSTANT(fGeometryScale, VS_fGeometryScale, ".x")
    GLSL_CONSTANT(vLightPosition, VS_vLightPosition, "")
    R"(
layout(location = POSITION0) in vec4 inPosition;

void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    oPos = clipPosition(p);
    // From the light to the scaled world position.
    vT0 = vec4(fGeometryScale * worldPoint(p) - vLightPosition.xyz, 1.0);
}
)";

const char* const writeToShadowMapPS = R"(
void main() {
    oC0 = vec4(dot(vT0.xyz, vT0.xyz));
}
)";

}  // namespace shader_text
