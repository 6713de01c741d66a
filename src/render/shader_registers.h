#pragma once
#include "platform/gfx/d3d9_types.h"

// The float constant registers of the shader set, under the names the
// shaders give them. Each number is written once, here, as a macro: the
// shader texts are string literals that define their names from these
// macros (see render/shaders/glsl_pieces.h), and callers use the constants
// below. A matrix (four registers holding its columns, the caller uploads
// the transpose) or a run of registers is named by its first register.

// Vertex shaders.
// The mesh shaders (all but mulGlowSourceVS and blurVS): world x view x
// projection in c0-c3.
#define VS_mWVP 0
// WriteToShadowMapVS and pointLightVS: the world matrix's first three
// columns in c4-c6, the scale of world positions in c7.x, the light in c8.
#define VS_mW 4
#define VS_fGeometryScale 7
#define VS_vLightPosition 8
// pointLightVS only: the light's colour, its range in c10.x, the eye.
#define VS_vLightDiffuse 9
#define VS_fLightAttenuation 10
#define VS_vCameraPosition 11
// ambientLightVS: the ambient colour (it has no `mW`).
#define VS_vAmbientLight 4
// mulGlowSourceVS: c0.x.
#define VS_glowStrength 0
// blurVS: `offset0` to `offset6` in c0-c6, xy each.
#define VS_offset0 0

// Pixel shaders.
// pointLightPS and pointLightShadowPS: the light's colour.
#define PS_vLightDiffuse 0
// ambientLightPS: c0.x, 1 for a subset drawn with its own blend factors.
#define PS_transparent 0
// blurPS: `w0` to `w6` in c0-c6, x each.
#define PS_w0 0

namespace vertexRegister {
constexpr platform::UINT mWVP = VS_mWVP;
constexpr platform::UINT mW = VS_mW;
constexpr platform::UINT fGeometryScale = VS_fGeometryScale;
constexpr platform::UINT vLightPosition = VS_vLightPosition;
constexpr platform::UINT vLightDiffuse = VS_vLightDiffuse;
constexpr platform::UINT fLightAttenuation = VS_fLightAttenuation;
constexpr platform::UINT vCameraPosition = VS_vCameraPosition;
constexpr platform::UINT vAmbientLight = VS_vAmbientLight;
constexpr platform::UINT glowStrength = VS_glowStrength;
constexpr platform::UINT offset0 = VS_offset0;
}  // namespace vertexRegister

namespace pixelRegister {
constexpr platform::UINT vLightDiffuse = PS_vLightDiffuse;
constexpr platform::UINT transparent = PS_transparent;
constexpr platform::UINT w0 = PS_w0;
}  // namespace pixelRegister
