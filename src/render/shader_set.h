#pragma once
#include <cstdint>

#include "platform/gfx/d3d9.h"

// The fixed set of shaders and vertex declarations, created once after the
// device and released at shutdown from the table in render/shader_set.cpp.
// Null until created.
//
// Constant registers: render/shader_registers.h. Texture stages:
//   pointLightPS[i]     0, 1 diffuse maps, 2 normal map, 3 specular map
//   pointLightShadowPS  as pointLightPS, 4 the distance cube map
//   ambientLightPS[i]   0, 1 diffuse maps
//   mulGlowSourcePS, renderGlowSourcePS  0 glow map;  blurPS  0 the picture to blur
inline platform::IDirect3DVertexDeclaration9* shadowWriteDecl = nullptr;
inline platform::IDirect3DVertexDeclaration9* pointLightDecl = nullptr;
inline platform::IDirect3DVertexDeclaration9* renderAlphaObjectDecl = nullptr;
inline platform::IDirect3DVertexDeclaration9* ambientLightDecl = nullptr;
inline platform::IDirect3DVertexDeclaration9* writeToZBufferDecl = nullptr;
inline platform::IDirect3DVertexDeclaration9* mulGlowSourceDecl = nullptr;
inline platform::IDirect3DVertexDeclaration9* renderGlowSourceDecl = nullptr;
inline platform::IDirect3DVertexDeclaration9* blurDecl = nullptr;

// The three arrays are indexed by pixelShaderVariant.
constexpr int kPixelShaderVariants = 8;

inline platform::IDirect3DVertexShader9* WriteToShadowMapVS = nullptr;
inline platform::IDirect3DPixelShader9* WriteToShadowMapPS = nullptr;
inline platform::IDirect3DVertexShader9* pointLightVS = nullptr;
inline platform::IDirect3DPixelShader9* pointLightPS[kPixelShaderVariants] = {};
inline platform::IDirect3DPixelShader9* pointLightShadowPS[kPixelShaderVariants] = {};
inline platform::IDirect3DVertexShader9* renderAlphaObjectVS = nullptr;
inline platform::IDirect3DVertexShader9* ambientLightVS = nullptr;
inline platform::IDirect3DPixelShader9* ambientLightPS[kPixelShaderVariants] = {};
inline platform::IDirect3DVertexShader9* writeToZBufferVS = nullptr;
inline platform::IDirect3DVertexShader9* mulGlowSourceVS = nullptr;
inline platform::IDirect3DPixelShader9* mulGlowSourcePS = nullptr;
inline platform::IDirect3DVertexShader9* renderGlowSourceVS = nullptr;
inline platform::IDirect3DPixelShader9* renderGlowSourcePS = nullptr;
inline platform::IDirect3DVertexShader9* blurVS = nullptr;
inline platform::IDirect3DPixelShader9* blurPS = nullptr;

// Creates every object above on `device`, in a fixed order, from the
// built-in texts (render/shaders). The first failure shows its message
// (caption "ERROR") and returns false, leaving what was created so far for
// releaseShaderSet.
bool createShaderSet();

// A text given in place of the built-in one of a shader object, e.g.
// &ambientLightPS[5] (tests give texts that do not compile).
struct ShaderTextOverride {
    const void* object;
    const char* text;
};
bool createShaderSet(const ShaderTextOverride& override);

// Releases whatever exists and nulls the pointers.
void releaseShaderSet();

// The variant of a subset's pixel shaders from the texture operation that
// combines its two diffuse maps (the colourOp of its second texture layer):
// MODULATE2X 1, MODULATE4X 2, ADD 3, ADDSIGNED 4, ADDSIGNED2X 5, SUBTRACT 6,
// BLENDTEXTUREALPHA 7; every other value, MODULATE among them, 0.
int pixelShaderVariant(uint32_t colourOp);
