#include "render/shaders/glsl_pieces.h"
#include "render/shaders/shader_text.h"

// The per-pixel point light: normal map, attenuation, diffuse and specular
// terms, and for the shadowed variants the test against the distance cube.
namespace shader_text {

// Coordinates handed to the pixel shader:
//   vT0 = (set 0, set 1), vT1 = set 2 (normal map), vT2 = set 3 (specular map),
//   vT3, vT4, vT5 = 2 x tangent, 2 x binormal and the normal, turned by the
//   3 x 3 part of `mW` (directions: no translation, not normalised),
//   vT6 = toward the camera, vT7 = (from the light, -`fLightAttenuation`).
const char* const pointLightVS =
    GLSL_REGISTERS(VS_vCameraPosition + 1)
    GLSL_CLIP_POSITION
    GLSL_WORLD_TRANSFORMS
    GLSL_CONSTANT(fGeometryScale, VS_fGeometryScale, ".x")
    GLSL_CONSTANT(vLightPosition, VS_vLightPosition, "")
    GLSL_CONSTANT(vLightDiffuse, VS_vLightDiffuse, "")
    GLSL_CONSTANT(fLightAttenuation, VS_fLightAttenuation, ".x")
    GLSL_CONSTANT(vCameraPosition, VS_vCameraPosition, "")
    R"(
layout(location = POSITION0) in vec4 inPosition;
layout(location = NORMAL0) in vec4 inNormal;
layout(location = COLOR0) in vec4 inColour;
layout(location = TEXCOORD0) in vec4 inSet0;
layout(location = TEXCOORD1) in vec4 inSet1;
layout(location = TEXCOORD2) in vec4 inSet2;
layout(location = TEXCOORD3) in vec4 inSet3;
layout(location = TEXCOORD4) in vec4 inTangent;
layout(location = TEXCOORD5) in vec4 inBinormal;

void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    vec3 world = fGeometryScale * worldPoint(p);
    oPos = clipPosition(p);
    vD0 = inColour * vLightDiffuse;
    vT0 = vec4(inSet0.xy, inSet1.xy);
    vT1 = vec4(inSet2.xy, 0.0, 1.0);
    vT2 = vec4(inSet3.xy, 0.0, 1.0);
    vT3 = vec4(2.0 * worldDirection(inTangent.xyz), 0.0);
    vT4 = vec4(2.0 * worldDirection(inBinormal.xyz), 0.0);
    vT5 = vec4(worldDirection(inNormal.xyz), 0.0);
    vT6 = vec4(vCameraPosition.xyz - world, 0.0);
    vT7 = vec4(world - vLightPosition.xyz, -fLightAttenuation);
}
)";

// The normal map holds the tangent-space x and y in red and green (biased by
// one half; the vertex shader doubled the tangent and binormal) and z in
// alpha. A pixel exactly at the light (d = 0) divides by zero.
constexpr char kPointLightPS[] =
    GLSL_REGISTERS(PS_vLightDiffuse + 1)
    GLSL_CONSTANT(vLightDiffuse, PS_vLightDiffuse, "")
    R"(
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
#define DiffuseMapSampler1 s0
#define DiffuseMapSampler2 s1
#define NormalMapSampler s2
#define SpecularMapSampler s3
#ifdef SHADOWED
uniform samplerCube s4;
#define ShadowMapSampler s4
#endif

void main() {
    vec4 n = texture(NormalMapSampler, vT1.xy);
    vec3 normal = normalize((n.r - 0.5) * vT3.xyz + (n.g - 0.5) * vT4.xyz + n.a * vT5.xyz);

    float d = length(vT7.xyz);
    vec3 toLight = -vT7.xyz / d;
    float attenuation = clamp(-vT7.w / d, 0.0, 1.0);

    float nDotL = dot(normal, toLight);
    float k = clamp(nDotL, 0.0, 1.0);
    vec3 reflected = 2.0 * normal * nDotL - toLight;
    float r = clamp(dot(reflected, normalize(vT6.xyz)), 0.0, 1.0);
    float r2 = r * r;
    float r4 = r2 * r2;
    float r8 = r4 * r4;
    float specular = r8 * r8 * clamp(4.0 * k, 0.0, 1.0) * 0.8;

    vec3 diffuse = combineDiffuse(texture(DiffuseMapSampler1, vT0.xy), texture(DiffuseMapSampler2, vT0.zw));
    vec4 s = texture(SpecularMapSampler, vT2.xy);
    vec3 colour = attenuation * (diffuse * k * vLightDiffuse.rgb * vD0.rgb + s.rgb * specular);
    float alpha = attenuation * s.a * specular;
#ifdef SHADOWED
    // Lit while 0.97 q < z: surfaces up to about 3 % beyond the stored
    // squared distance still count as the nearest one.
    float q = dot(vT7.xyz, vT7.xyz);
    float z = texture(ShadowMapSampler, vT7.xyz).r;
    float lit = 0.97 * q - z >= 0.0 ? 0.0 : 1.0;
    colour *= lit;
    alpha *= lit;
#endif
    oC0 = vec4(colour, 2.0 * alpha);
}
)";
constexpr auto kPointLightTexts = diffuseVariants("", kPointLightPS);
constexpr auto kPointLightShadowTexts = diffuseVariants("#define SHADOWED\n", kPointLightPS);

const char* const pointLightPS[kPixelShaderVariants] = GLSL_VARIANT_POINTERS(kPointLightTexts);
const char* const pointLightShadowPS[kPixelShaderVariants] = GLSL_VARIANT_POINTERS(kPointLightShadowTexts);

}  // namespace shader_text
