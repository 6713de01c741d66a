#pragma once
#include <cstdint>

#include "platform/gfx/d3d9.h"

// The fixed set of shaders and vertex declarations, created once after the
// device and released at shutdown. Null until created.
//
// Constant registers: render/shader_registers.h. Texture stages:
//   pointLightPS[i]     0, 1 diffuse maps, 2 normal map, 3 specular map
//   pointLightShadowPS  as pointLightPS, 4 the distance cube map
//   ambientLightPS[i]   0, 1 diffuse maps
//   mulGlowSourcePS, renderGlowSourcePS  0 glow map;  blurPS  0 the picture to blur
extern platform::IDirect3DVertexDeclaration9* shadowWriteDecl;
extern platform::IDirect3DVertexDeclaration9* pointLightDecl;
extern platform::IDirect3DVertexDeclaration9* renderAlphaObjectDecl;
extern platform::IDirect3DVertexDeclaration9* ambientLightDecl;
extern platform::IDirect3DVertexDeclaration9* writeToZBufferDecl;
extern platform::IDirect3DVertexDeclaration9* mulGlowSourceDecl;
extern platform::IDirect3DVertexDeclaration9* renderGlowSourceDecl;
extern platform::IDirect3DVertexDeclaration9* blurDecl;

// The three arrays are indexed by pixelShaderVariant.
constexpr int kPixelShaderVariants = 8;

extern platform::IDirect3DVertexShader9* WriteToShadowMapVS;
extern platform::IDirect3DPixelShader9* WriteToShadowMapPS;
extern platform::IDirect3DVertexShader9* pointLightVS;
extern platform::IDirect3DPixelShader9* pointLightPS[kPixelShaderVariants];
extern platform::IDirect3DPixelShader9* pointLightShadowPS[kPixelShaderVariants];
extern platform::IDirect3DVertexShader9* renderAlphaObjectVS;
extern platform::IDirect3DVertexShader9* ambientLightVS;
extern platform::IDirect3DPixelShader9* ambientLightPS[kPixelShaderVariants];
extern platform::IDirect3DVertexShader9* writeToZBufferVS;
extern platform::IDirect3DVertexShader9* mulGlowSourceVS;
extern platform::IDirect3DPixelShader9* mulGlowSourcePS;
extern platform::IDirect3DVertexShader9* renderGlowSourceVS;
extern platform::IDirect3DPixelShader9* renderGlowSourcePS;
extern platform::IDirect3DVertexShader9* blurVS;
extern platform::IDirect3DPixelShader9* blurPS;

// The text of every shader, one field per shader object.
struct ShaderTexts {
    const char* writeToShadowMapVS;
    const char* writeToShadowMapPS;
    const char* pointLightVS;
    const char* pointLightPS[kPixelShaderVariants];
    const char* pointLightShadowPS[kPixelShaderVariants];
    const char* renderAlphaObjectVS;
    const char* ambientLightVS;
    const char* ambientLightPS[kPixelShaderVariants];
    const char* writeToZBufferVS;
    const char* mulGlowSourceVS;
    const char* mulGlowSourcePS;
    const char* renderGlowSourceVS;
    const char* renderGlowSourcePS;
    const char* blurVS;
    const char* blurPS;
};
// The program's own texts (render/shaders).
const ShaderTexts& builtInShaderTexts();

// Creates every object above on `device`, in a fixed order, from the
// built-in texts. The first failure shows its message (caption "ERROR") and
// returns false, leaving what was created so far for releaseShaderSet.
bool createShaderSet();
// The same from other texts (tests give it a text that does not compile).
bool createShaderSet(const ShaderTexts& texts);
// Releases whatever exists, in a fixed order, and nulls the pointers.
void releaseShaderSet();

// The variant of a subset's pixel shaders from the texture operation that
// combines its two diffuse maps (the colourOp of its second texture layer):
// MODULATE2X 1, MODULATE4X 2, ADD 3, ADDSIGNED 4, ADDSIGNED2X 5, SUBTRACT 6,
// BLENDTEXTUREALPHA 7; every other value, MODULATE among them, 0.
int pixelShaderVariant(uint32_t colourOp);
