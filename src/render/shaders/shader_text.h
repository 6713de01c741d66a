#pragma once

#include "render/shader_set.h"

// The GLSL text of every shader of the shader set: GLSL 3.30 bodies for the
// graphics layer, which supplies the #version line, the register files `c`,
// the varyings vD0, vD1, vT0..vT7, oPos / oC0 and the attribute locations
// (see platform/gfx/d3d9.h). Each text reads only the registers and stages
// listed in render/shader_set.h.
namespace shader_text {

extern const char* const writeToShadowMapVS;
extern const char* const writeToShadowMapPS;
extern const char* const pointLightVS;
extern const char* const pointLightPS[kPixelShaderVariants];
extern const char* const pointLightShadowPS[kPixelShaderVariants];
extern const char* const renderAlphaObjectVS;
extern const char* const ambientLightVS;
extern const char* const ambientLightPS[kPixelShaderVariants];
extern const char* const writeToZBufferVS;
extern const char* const mulGlowSourceVS;
extern const char* const mulGlowSourcePS;
extern const char* const renderGlowSourceVS;
extern const char* const renderGlowSourcePS;
extern const char* const blurVS;
extern const char* const blurPS;

}  // namespace shader_text
