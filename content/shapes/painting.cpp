/*
 * Samples functions of (u, v) into square colour and alpha images and compresses both as JPEG.
 * Paintings are filled by paint(), which asks its two functions for a value at each texel.
 * Patterns start from hash(), a repeatable number per lattice point, which noise() blends and the
 * octave functions sum; the tile functions divide the texture into rows and cells.
 */
#include "painting.h"

#include <algorithm>
#include <cmath>

namespace {

// Adding 0.5 rounds to the nearest step, so 0.5 becomes 128; values outside 0..1 are clamped
// first.
uint8_t byteOf(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }
uint32_t pack(Rgb c) {
    return static_cast<uint32_t>(byteOf(c.r)) << 16 | static_cast<uint32_t>(byteOf(c.g)) << 8 | byteOf(c.b);
}
// The alpha image keeps alpha in its green channel (grey keeps it through
// JPEG's colour subsampling).
uint32_t greyOf(float value) { return pack({value, value, value}); }

float cellColumn(float u, float row, float cellsU, bool staggered) {
    return wrap(u) * cellsU + (staggered && static_cast<int>(row) % 2 == 1 ? 0.5f : 0.0f);
}

}  // namespace

Rgb rgbOf(uint32_t colour) {
    return {static_cast<float>(colour >> 16 & 0xFF) / 255.0f, static_cast<float>(colour >> 8 & 0xFF) / 255.0f,
            static_cast<float>(colour & 0xFF) / 255.0f};
}

Painting paint(uint32_t size, const ColourField& colour, const Field& alpha) {
    Painting p{size, std::vector<uint32_t>(size * size), std::vector<uint32_t>(size * size)};
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            p.colour[y * size + x] = pack(colour(u, v));
            p.alpha[y * size + x] = greyOf(alpha(u, v));
        }
    }
    return p;
}

Painting greyDetail(uint32_t size, float base, float amount, uint32_t cells, int octaves, uint32_t seed) {
    return paint(
        size,
        [=](float u, float v) { return scale(Rgb{1, 1, 1}, base + amount * fractalNoise(u, v, cells, octaves, seed)); },
        [](float, float) { return 1.0f; });
}

Painting flat(uint32_t size, Rgb colour, float alpha) {
    return paint(size, [=](float, float) { return colour; }, [=](float, float) { return alpha; });
}

Painting normalMap(uint32_t size, const Field& height, float strength) {
    const float step = 1.0f / size;
    // Central differences reach one texel to each side: at the borders height is asked for points
    // just outside 0..1 and has to wrap there for the map to tile.
    auto normalAt = [&](float u, float v) {
        const float du = (height(u + step, v) - height(u - step, v)) / (2 * step) * strength;
        const float dv = (height(u, v + step) - height(u, v - step)) / (2 * step) * strength;
        // The normal before scaling is (-du, -dv, 1): level ground gives z = 1, a slope of 1 along
        // u gives about (-0.71, 0, 0.71).
        const float length = std::sqrt(du * du + dv * dv + 1);
        return Rgb{-du / length, -dv / length, 1 / length};
    };
    return paint(
        size,
        [&](float u, float v) {
            const Rgb n = normalAt(u, v);
            return Rgb{0.5f + 0.5f * n.r, 0.5f + 0.5f * n.g, 0.5f + 0.5f * n.b};
        },
        [&](float u, float v) { return normalAt(u, v).b; });
}

TextureSpec encode(const Painting& p) {
    return TextureSpec{p.size, p.size, encodeJpeg(p.size, p.size, p.colour), encodeJpeg(p.size, p.size, p.alpha)};
}

float hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

float noise(float u, float v, uint32_t cells, uint32_t seed) {
    const float x = u * cells, y = v * cells;
    const auto x0 = static_cast<uint32_t>(std::floor(x)), y0 = static_cast<uint32_t>(std::floor(y));
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // The remainder joins the last cell to the first: with 8 cells, u = 0.95 lies between columns
    // 7 and 0.
    auto at = [&](uint32_t i, uint32_t j) { return hash(i % cells, j % cells, seed); };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

float grain(float u, float v, uint32_t seed) {
    return 0.5f * noise(u, v, 8, seed) + 0.3f * noise(u, v, 16, seed + 1) + 0.2f * noise(u, v, 32, seed + 2);
}

float fractalNoise(float u, float v, uint32_t cells, int octaves, uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * noise(u, v, cells << o, seed + static_cast<uint32_t>(o));
        total += weight;
        weight *= 0.5f;
    }
    // Dividing by the sum of the weights, 0.875 for three octaves, keeps the result in 0..1;
    // octaves must be at least 1, or this is 0 / 0.
    return sum / total;
}

float wrap(float x) { return x - std::floor(x); }

float edgeDistance(float u, float v, float cellsU, float cellsV, bool staggered) {
    const float y = wrap(v) * cellsV;
    const float row = std::floor(y);
    const float x = cellColumn(u, row, cellsU, staggered);
    const float fx = x - std::floor(x), fy = y - row;
    // Both distances are in cell heights: with 4 x 8 cells a cell is twice as wide as high, so 0.1
    // of its width counts as 0.2.
    return std::min(std::min(fx, 1 - fx) * cellsV / cellsU, std::min(fy, 1 - fy));
}

float cellHash(float u, float v, float cellsU, float cellsV, bool staggered, uint32_t seed) {
    const float y = wrap(v) * cellsV;
    const float row = std::floor(y);
    const float x = cellColumn(u, row, cellsU, staggered);
    // A staggered row ends with half a cell, and the remainder gives it the number of the cell it
    // continues at the left edge: column 4 of 4 becomes 0.
    return hash(static_cast<uint32_t>(std::floor(x)) % static_cast<uint32_t>(cellsU), static_cast<uint32_t>(row), seed);
}

float tileHeight(float u, float v, float cellsU, float cellsV, bool staggered, float grout) {
    const float d = edgeDistance(u, v, cellsU, cellsV, staggered);
    // The bevel rises over 0.06 beyond the grout: grout 0.05 and distance 0.08 give 0.5.
    return std::clamp((d - grout) / 0.06f, 0.0f, 1.0f);
}

std::vector<TextureSpec> standardTextures(uint32_t size) {
    // The order is the numbering: each position must match its StandardTexture value.
    return {encode(flat(size, {1, 1, 1}, 1)), encode(flat(size, {0, 0, 0}, 0)), encode(flat(size, {0.5f, 0.5f, 1}, 1))};
}
