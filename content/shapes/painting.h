#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "texture_writer.h"

// Textures painted in code: a colour and an alpha function of the texture
// coordinates (0..1 across the texture), sampled at texel centres. Every
// function here is deterministic, so the same sources give the same bytes.

struct Rgb {
    float r, g, b;
};

inline Rgb scale(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }
inline Rgb mix(Rgb a, Rgb b, float f) { return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f}; }
inline Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
// 0xRRGGBB to 0..1 channels.
Rgb rgbOf(uint32_t colour);

// Colour as 0xRRGGBB and alpha as grey 0xAAAAAA per texel, row 0 first.
struct Painting {
    uint32_t size = 0;
    std::vector<uint32_t> colour;
    std::vector<uint32_t> alpha;
};

using Field = std::function<float(float u, float v)>;
using ColourField = std::function<Rgb(float u, float v)>;

Painting paint(uint32_t size, const ColourField& colour, const Field& alpha);
Painting flat(uint32_t size, Rgb colour, float alpha);
// A normal map of a height field: red and green hold the tangent-space x
// and y (0.5 + 0.5 n), alpha holds z. strength scales the slopes.
Painting normalMap(uint32_t size, const Field& height, float strength);
TextureSpec encode(const Painting& painting);
// A grey detail map for the second diffuse layer, opaque: base plus amount
// times fractalNoise(u, v, cells, octaves, seed), so surfaces read as worn
// at a finer scale than their own texture.
Painting greyDetail(uint32_t size, float base, float amount, uint32_t cells, int octaves, uint32_t seed);

// Integer lattice hash in 0..1.
float hash(uint32_t x, uint32_t y, uint32_t seed);
// Value noise that wraps every `cells` lattice cells across the texture.
float noise(float u, float v, uint32_t cells, uint32_t seed);
// Three octaves of noise from 8 cells: fine grain around 0.5.
float grain(float u, float v, uint32_t seed);
// Octaves of noise from `cells` cells, each twice as fine and half as
// strong: detail at several scales, about 0..1.
float fractalNoise(float u, float v, uint32_t cells, int octaves, uint32_t seed);
float wrap(float x);

// Distance (in cell units) to the nearest edge of a cell of a grid of
// cells x cells; rows offset by half a cell when staggered.
float edgeDistance(float u, float v, float cellsU, float cellsV, bool staggered);
// A random 0..1 per cell of such a grid.
float cellHash(float u, float v, float cellsU, float cellsV, bool staggered, uint32_t seed);
// Raised tiles with bevelled edges sunk into grout: 1 on a tile, 0 in the grout.
float tileHeight(float u, float v, float cellsU, float cellsV, bool staggered, float grout);

// The textures whose numbers every archive of ours shares: 0 is bound by
// the alpha-object pass, 1 keeps a subset out of the glow pass (and serves
// as the specular map of surfaces without highlights), 2 is the flat
// tangent-space normal.
enum StandardTexture : uint32_t {
    kTexWhite = 0,
    kTexNoGlow = 1,
    kTexFlatNormal = 2,
    kStandardTextureCount
};
std::vector<TextureSpec> standardTextures(uint32_t size);
