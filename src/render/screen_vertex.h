#pragma once
#include <cstdint>

// The vertices of the quads and the warp grid that lay pictures onto a
// target.

// The colour of a vertex that leaves its texture as it is.
inline constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// The clip-space quad of the post effects (screenVertexBuffer): position in
// clip space, colour, one coordinate pair; read through a declaration.
struct ClipSpaceVertex {
    float x, y, z;
    uint32_t colour;  // ARGB
    float u, v;
};
static_assert(sizeof(ClipSpaceVertex) == 24);

// The rest are pre-transformed, in screen pixels (z = 0, rhw = 0).

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
struct TexturedScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;  // ARGB
    float u, v;
};
static_assert(sizeof(TexturedScreenVertex) == 28);

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2
struct TwoSetScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u0, v0, u1, v1;
};
static_assert(sizeof(TwoSetScreenVertex) == 36);

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE
struct ColouredScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
};
static_assert(sizeof(ColouredScreenVertex) == 20);
