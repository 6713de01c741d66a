#include "render/shaders/glsl_pieces.h"
#include "render/shaders/shader_text.h"

// Vertex shaders drawn without a pixel shader of their own: the depth
// pre-pass and the alpha objects (fixed-function pixel processing).
namespace shader_text {

const char* const writeToZBufferVS =
    GLSL_REGISTERS(VS_mWVP + 4)
    GLSL_CLIP_POSITION
    R"(
layout(location = POSITION0) in vec4 inPosition;

void main() {
    oPos = clipPosition(vec4(inPosition.xyz, 1.0));
}
)";

// Black with the vertex alpha, textured by set 0.
const char* const renderAlphaObjectVS =
    GLSL_REGISTERS(VS_mWVP + 4)
    GLSL_CLIP_POSITION
    R"(
layout(location = POSITION0) in vec4 inPosition;
layout(location = COLOR0) in vec4 inColour;
layout(location = TEXCOORD0) in vec4 inSet0;

void main() {
    oPos = clipPosition(vec4(inPosition.xyz, 1.0));
    vD0 = vec4(0.0, 0.0, 0.0, inColour.a);
    vT0 = vec4(inSet0.xy, 0.0, 1.0);
}
)";

}  // namespace shader_text
