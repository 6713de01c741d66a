#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace platform::gfx {

// The complete GLSL of a vertex or pixel shader: the layer's prelude, the
// shader's own text and the layer's main, which applies the D3D9 position
// and alpha-test rules (see d3d9.h for what a shader's text may use).
std::string vertexProgramText(const char* shaderText);
// alphaTest: the variant that applies D3D's alpha test.
std::string pixelProgramText(const char* shaderText, bool alphaTest);

// Fixed-function vertex processing for a vertex layout.
struct FixedVertexKey {
    bool pretransformed = false;
    bool hasDiffuse = false;
    bool hasSpecular = false;
    uint8_t texcoordCount = 0;
    bool operator==(const FixedVertexKey&) const = default;
};
std::string fixedVertexShaderText(const FixedVertexKey& key);

// Fixed-function pixel processing: the texture stage cascade.
constexpr int kStageCount = 8;
enum TextureKind : uint8_t { kNoTexture = 0, kTexture2D = 1, kTextureCube = 2 };
struct StageKey {
    uint8_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, texcoordIndex, textureKind;
    bool operator==(const StageKey&) const = default;
};
using FixedPixelKey = std::array<StageKey, kStageCount>;
std::string fixedPixelShaderText(const FixedPixelKey& key);

}  // namespace platform::gfx
