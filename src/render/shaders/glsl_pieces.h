#pragma once
#include <cstddef>
#include <string_view>

#include "render/shader_registers.h"
#include "render/shader_set.h"

// Pieces of GLSL text shared by several shaders, joined into each shader's
// text at compile time, so that every shader stays one constant text.

#define GLSL_QUOTE(x) #x
#define GLSL_NUMBER(x) GLSL_QUOTE(x)

// The register file of a shader that reads `count` float registers.
#define GLSL_REGISTERS(count) "uniform vec4 c[" GLSL_NUMBER(count) "];\n"
// A constant's name for its register (render/shader_registers.h), with the
// components it uses ("" for all four).
#define GLSL_CONSTANT(name, number, components) "#define " #name " c[" GLSL_NUMBER(number) "]" components "\n"

// Vertex shaders: `mWVP` and `mW` hold matrix columns, so a row vector
// times the matrix is one dot product per column. Need the shader's
// register file declared before them.
#define GLSL_CLIP_POSITION                                                                         \
    "#define mWVP " GLSL_NUMBER(VS_mWVP) "\n"                                                      \
    "vec4 clipPosition(vec4 p) {\n"                                                                \
    "    return vec4(dot(p, c[mWVP]), dot(p, c[mWVP + 1]), dot(p, c[mWVP + 2]), dot(p, c[mWVP + 3]));\n" \
    "}\n"
#define GLSL_WORLD_TRANSFORMS                                                                      \
    "#define mW " GLSL_NUMBER(VS_mW) "\n"                                                          \
    "vec3 worldPoint(vec4 p) { return vec3(dot(p, c[mW]), dot(p, c[mW + 1]), dot(p, c[mW + 2])); }\n" \
    "vec3 worldDirection(vec3 v) {\n"                                                              \
    "    return vec3(dot(v, c[mW].xyz), dot(v, c[mW + 1].xyz), dot(v, c[mW + 2].xyz));\n"         \
    "}\n"

// Pixel shaders: combineDiffuse(D1, D2), the colour of a subset's two
// diffuse maps for each pixel shader variant (index 0..7, the order of
// pixelShaderVariant). Not saturated: the variants add, subtract and scale
// freely and the result is clamped only when written.
constexpr std::string_view kCombineDiffuse[kPixelShaderVariants] = {
    "vec3 combineDiffuse(vec4 d1, vec4 d2) { return d1.rgb * d2.rgb; }\n",
    "vec3 combineDiffuse(vec4 d1, vec4 d2) { return 2.0 * d1.rgb * d2.rgb; }\n",
    "vec3 combineDiffuse(vec4 d1, vec4 d2) { return 4.0 * d1.rgb * d2.rgb; }\n",
    "vec3 combineDiffuse(vec4 d1, vec4 d2) { return d1.rgb + d2.rgb; }\n",
    "vec3 combineDiffuse(vec4 d1, vec4 d2) { return d1.rgb + d2.rgb - 0.5; }\n",
    "vec3 combineDiffuse(vec4 d1, vec4 d2) { return 2.0 * (d1.rgb + d2.rgb - 0.5); }\n",
    "vec3 combineDiffuse(vec4 d1, vec4 d2) { return d1.rgb - d2.rgb; }\n",
    "vec3 combineDiffuse(vec4 d1, vec4 d2) { return d1.rgb * d1.a + d2.rgb * (1.0 - d1.a); }\n",
};

// The eight texts of a pixel shader that calls combineDiffuse: each is
// `prefix`, the variant's combineDiffuse and `body`, joined at compile time
// into a zero-terminated constant.
template <std::size_t Capacity>
struct VariantTexts {
    char text[kPixelShaderVariants][Capacity] = {};
    constexpr const char* operator[](int variant) const { return text[variant]; }
};

constexpr std::size_t kLongestPrefix = 32;
constexpr std::size_t kLongestCombination = 96;

template <std::size_t BodySize>
constexpr VariantTexts<kLongestPrefix + kLongestCombination + BodySize> diffuseVariants(std::string_view prefix,
                                                                                         const char (&body)[BodySize]) {
    VariantTexts<kLongestPrefix + kLongestCombination + BodySize> texts;
    for (int variant = 0; variant < kPixelShaderVariants; ++variant) {
        const std::string_view combination = kCombineDiffuse[variant];
        // Longer pieces than the capacity allows stop compilation here.
        if (prefix.size() > kLongestPrefix || combination.size() > kLongestCombination) throw "text too long";
        std::size_t at = 0;
        for (char ch : prefix) texts.text[variant][at++] = ch;
        for (char ch : combination) texts.text[variant][at++] = ch;
        for (std::size_t i = 0; i + 1 < BodySize; ++i) texts.text[variant][at++] = body[i];
    }
    return texts;
}

// The eight texts as an initialiser of a `const char* const [8]` array.
#define GLSL_VARIANT_POINTERS(texts) \
    { texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7] }
