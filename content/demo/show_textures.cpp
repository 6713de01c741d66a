/*
 * Paints a set of textures from formulas and encodes each as two JPEGs, one for colour and one for
 * alpha. A painter hands paint() two functions of u and v, built from hashed noise and distances
 * to the edges of a cell grid. Colour, specular and height functions of one surface share the same
 * grid arguments, so grout, seams and rivets fall on the same texels in its separate maps. The
 * finished paintings sit in a table indexed by texture constant, and encoding keeps that order, so
 * a texture's position in the result is its constant.
 */
#include "show_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr uint32_t kSize = 128;

// Colour as 0xRRGGBB and alpha 0..255 per texel, row 0 first.
struct Painting {
    std::vector<uint32_t> colour = std::vector<uint32_t>(kSize * kSize);
    std::vector<uint32_t> alpha = std::vector<uint32_t>(kSize * kSize);
};

struct Rgb {
    float r, g, b;
};

uint8_t byteOf(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }
uint32_t pack(Rgb c) {
    return static_cast<uint32_t>(byteOf(c.r)) << 16 | static_cast<uint32_t>(byteOf(c.g)) << 8 | byteOf(c.b);
}
// The alpha image keeps alpha in its green channel (grey keeps it through JPEG's colour subsampling).
uint32_t greyOf(float value) { return pack({value, value, value}); }
Rgb scale(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }
Rgb mix(Rgb a, Rgb b, float f) { return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f}; }

// Integer lattice hash in 0..1: the same on every machine.
float hash(uint32_t x, uint32_t y, uint32_t seed) {
    // Unsigned arithmetic wraps on overflow by definition, which the large multipliers rely on.
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // Dividing the low 16 bits by 65535, not 65536, lets the result reach exactly 1.
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// Value noise that wraps every `cells` lattice cells across the texture.
float noise(float u, float v, uint32_t cells, uint32_t seed) {
    const float x = u * cells, y = v * cells;
    const auto x0 = static_cast<uint32_t>(std::floor(x)), y0 = static_cast<uint32_t>(std::floor(y));
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    // Smoothstep weights have zero slope at both ends, so no creases show along the lattice lines.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // The modulo makes the right and bottom edges read the first column and row again: with 8
    // cells, x = 7.9 blends columns 7 and 0.
    auto at = [&](uint32_t i, uint32_t j) { return hash(i % cells, j % cells, seed); };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// The weights add up to 1, so the sum stays in 0..1 like each noise. Each octave has its own seed,
// so the finer ones don't reuse the coarser one's lattice values.
float grain(float u, float v, uint32_t seed) {
    return 0.5f * noise(u, v, 8, seed) + 0.3f * noise(u, v, 16, seed + 1) + 0.2f * noise(u, v, 32, seed + 2);
}

using Field = std::function<float(float u, float v)>;

Painting paint(const std::function<Rgb(float u, float v)>& colour, const Field& alpha) {
    Painting p;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            // Samples are taken at texel centres, so u and v stay strictly between 0 and 1.
            const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
            p.colour[y * kSize + x] = pack(colour(u, v));
            p.alpha[y * kSize + x] = greyOf(alpha(u, v));
        }
    }
    return p;
}

Painting flat(Rgb colour, float alpha) {
    return paint([=](float, float) { return colour; }, [=](float, float) { return alpha; });
}

// A normal map of a height field: red and green hold the tangent-space x
// and y (0.5 + 0.5 n), alpha holds z.
Painting normalMap(const Field& height, float strength) {
    // One texel, so the differences below span two texels and catch details as fine as the grid
    // can hold.
    const float step = 1.0f / kSize;
    auto normalAt = [&](float u, float v) {
        const float du = (height(u + step, v) - height(u - step, v)) / (2 * step) * strength;
        const float dv = (height(u, v + step) - height(u, v - step)) / (2 * step) * strength;
        const float length = std::sqrt(du * du + dv * dv + 1);
        // The z part is 1 before normalising, so the normal always points out of the surface. For
        // slopes du = 0.75 and dv = 0 the length is 1.25 and the normal (-0.6, 0, 0.8), stored as
        // red 0.2, green 0.5 and alpha 0.8.
        return Rgb{-du / length, -dv / length, 1 / length};
    };
    return paint(
        [&](float u, float v) {
            const Rgb n = normalAt(u, v);
            return Rgb{0.5f + 0.5f * n.r, 0.5f + 0.5f * n.g, 0.5f + 0.5f * n.b};
        },
        [&](float u, float v) { return normalAt(u, v).b; });
}

float wrap(float x) { return x - std::floor(x); }

// Distance (in cell units) to the nearest edge of a cell of a grid of
// cells x cells; rows offset by half a cell when staggered.
float edgeDistance(float u, float v, float cellsU, float cellsV, bool staggered) {
    const float y = wrap(v) * cellsV;
    const float row = std::floor(y);
    const float x = wrap(u) * cellsU + (staggered && static_cast<int>(row) % 2 == 1 ? 0.5f : 0.0f);
    const float fx = x - std::floor(x), fy = y - row;
    // The horizontal distance is rescaled to row heights so that joints are equally wide both
    // ways. With 4 x 8 bricks, 0.03 of a brick's width counts as 0.06, the same length on the
    // texture as 0.06 of a row.
    return std::min(std::min(fx, 1 - fx) * cellsV / cellsU, std::min(fy, 1 - fy));
}
float cellHash(float u, float v, float cellsU, float cellsV, bool staggered, uint32_t seed) {
    const float y = wrap(v) * cellsV;
    const float row = std::floor(y);
    // Must match the offset in edgeDistance, or the tints would change in the middle of a brick.
    const float x = wrap(u) * cellsU + (staggered && static_cast<int>(row) % 2 == 1 ? 0.5f : 0.0f);
    // The modulo gives both halves of a brick cut by the texture's edge one value: in an odd row
    // of 4 cells, u = 0.95 gives x = 4.3, cell 0, as does u = 0.05 with x = 0.7.
    return hash(static_cast<uint32_t>(std::floor(x)) % static_cast<uint32_t>(cellsU), static_cast<uint32_t>(row), seed);
}

// Raised tiles with bevelled edges sunk into grout: 1 on a tile, 0 in the grout.
float tileHeight(float u, float v, float cellsU, float cellsV, bool staggered, float grout) {
    const float d = edgeDistance(u, v, cellsU, cellsV, staggered);
    // The bevel is 0.06 wide: with grout 0.03 the height is 0 up to d = 0.03, 0.5 at 0.06 and 1
    // from 0.09.
    return std::clamp((d - grout) / 0.06f, 0.0f, 1.0f);
}

Painting floorTiles() {
    return paint(
        [](float u, float v) {
            const float h = tileHeight(u, v, 4, 4, false, 0.03f);
            // Tiles alternate by the parity of column plus row; an even count each way keeps the
            // chequers alternating across the repeat.
            const bool dark = (static_cast<int>(wrap(u) * 4) + static_cast<int>(wrap(v) * 4)) % 2 == 1;
            const Rgb stone = dark ? Rgb{0.35f, 0.33f, 0.38f} : Rgb{0.85f, 0.82f, 0.74f};
            const Rgb tile = scale(stone, 0.8f + 0.35f * grain(u, v, 11));
            return mix(Rgb{0.15f, 0.14f, 0.13f}, tile, h);
        },
        [](float, float) { return 1.0f; });
}
// Takes the same grid and grout as floorTiles; change them together, or the bevels leave the
// painted joints.
float floorHeight(float u, float v) { return tileHeight(u, v, 4, 4, false, 0.03f) + 0.05f * grain(u, v, 12); }

Painting bricks() {
    return paint(
        [](float u, float v) {
            const float h = tileHeight(u, v, 4, 8, true, 0.06f);
            const float tint = cellHash(u, v, 4, 8, true, 21);
            const Rgb brick = scale(mix(Rgb{0.62f, 0.25f, 0.16f}, Rgb{0.75f, 0.45f, 0.3f}, tint),
                                    0.75f + 0.4f * grain(u, v, 22));
            return mix(Rgb{0.6f, 0.58f, 0.55f}, brick, h);
        },
        [](float, float) { return 1.0f; });
}
float brickHeight(float u, float v) { return tileHeight(u, v, 4, 8, true, 0.06f) + 0.1f * grain(u, v, 23); }

// Riveted plates: a raised rivet near each plate corner, seams between plates.
float rivets(float u, float v) {
    const float x = wrap(u) * 2, y = wrap(v) * 2;
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    float bump = 0;
    for (float cx : {0.12f, 0.88f}) {
        for (float cy : {0.12f, 0.88f}) {
            const float d = std::sqrt((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy));
            // Each rivet is a cone, 1 at its centre and 0 from 0.06 of a plate away.
            bump = std::max(bump, std::clamp(1 - d / 0.06f, 0.0f, 1.0f));
        }
    }
    return bump;
}
float metalHeight(float u, float v) { return 0.6f * rivets(u, v) + 0.5f * tileHeight(u, v, 2, 2, false, 0.01f); }

Painting metal() {
    return paint(
        [](float u, float v) {
            // Squeezing u to an eighth leaves 8 noise cells across against 64 down, which draws
            // the noise out into horizontal streaks.
            const float brushed = 0.85f + 0.15f * noise(u * 0.125f, v, 64, 31);
            return scale(Rgb{0.55f, 0.6f, 0.68f}, brushed * (0.85f + 0.3f * rivets(u, v)));
        },
        [](float, float) { return 1.0f; });
}

Painting metalSpecular() {
    // The same noise and seed as in metal(), so highlights follow the brushed streaks.
    return paint([](float u, float v) { return scale(Rgb{1, 1, 1}, 0.6f + 0.4f * noise(u * 0.125f, v, 64, 31)); },
                 [](float u, float v) { return 0.5f + 0.5f * rivets(u, v); });
}

Painting floorSpecular() {
    return paint([](float u, float v) { return scale(Rgb{1, 1, 1}, tileHeight(u, v, 4, 4, false, 0.03f)); },
                 [](float u, float v) { return 0.7f * tileHeight(u, v, 4, 4, false, 0.03f); });
}

// Bands of colour along v; the alpha marks them for the glow pass.
Painting glowStripes() {
    auto band = [](float v) {
        const float f = wrap(v * 4);
        // Each of the four stripes peaks at the middle of its quarter and fades to 0 at 0.12 of a
        // quarter on either side.
        return std::clamp(1 - std::fabs(f - 0.5f) / 0.12f, 0.0f, 1.0f);
    };
    return paint(
        [=](float u, float v) {
            const Rgb hue = static_cast<int>(wrap(v) * 4) % 2 == 0 ? Rgb{0.2f, 1.0f, 0.9f} : Rgb{1.0f, 0.45f, 0.1f};
            return scale(hue, band(v) * (0.8f + 0.2f * noise(u, v, 8, 41)));
        },
        [=](float, float v) { return band(v); });
}

Painting marble() {
    return paint(
        [](float u, float v) {
            // Two whole sine periods across u, folded by fabs, give four veins where the sine
            // crosses zero; the grain shifts them sideways to make them wander.
            const float vein = std::fabs(std::sin((u + 0.7f * grain(u, v, 51)) * 6.2831853f * 2));
            // The power below 1 keeps the blue veins thin: a vein value of 0.1 is already lifted
            // to about 0.4 of the way to white.
            return mix(Rgb{0.25f, 0.35f, 0.6f}, Rgb{0.9f, 0.92f, 0.95f}, std::pow(vein, 0.4f));
        },
        [](float, float) { return 1.0f; });
}

// Glass: a pale green pane at 40 % with an opaque frame.
Painting glass() {
    // At 128 texels the frame is eight texels wide on each side.
    auto frame = [](float u, float v) { return std::min(std::min(u, 1 - u), std::min(v, 1 - v)) < 0.06f; };
    return paint([=](float u, float v) { return frame(u, v) ? Rgb{0.3f, 0.3f, 0.32f} : Rgb{0.55f, 0.95f, 0.7f}; },
                 [=](float u, float v) { return frame(u, v) ? 1.0f : 0.4f; });
}

TextureSpec encode(const Painting& p) {
    return TextureSpec{kSize, kSize, encodeJpeg(kSize, kSize, p.colour), encodeJpeg(kSize, kSize, p.alpha)};
}

}  // namespace

std::vector<TextureSpec> showTextures() {
    // An index left unassigned below would stay black with alpha 0, since a new Painting is
    // zero-filled.
    std::vector<Painting> paintings(kTexCount);
    paintings[kTexWhite] = flat({1, 1, 1}, 1);
    paintings[kTexNoGlow] = flat({0, 0, 0}, 0);
    // The layout normalMap writes for a level surface: x and y at their midpoint, z = 1 in blue
    // and alpha.
    paintings[kTexFlatNormal] = flat({0.5f, 0.5f, 1}, 1);
    paintings[kTexDetail] = paint([](float u, float v) { return scale(Rgb{1, 1, 1}, 0.4f + 0.2f * grain(u, v, 61)); },
                                  [](float, float) { return 1.0f; });
    paintings[kTexFloor] = floorTiles();
    paintings[kTexFloorNormal] = normalMap(floorHeight, 0.08f);
    paintings[kTexFloorSpecular] = floorSpecular();
    paintings[kTexBricks] = bricks();
    paintings[kTexBrickNormal] = normalMap(brickHeight, 0.1f);
    paintings[kTexMetal] = metal();
    paintings[kTexMetalNormal] = normalMap(metalHeight, 0.05f);
    paintings[kTexMetalSpecular] = metalSpecular();
    paintings[kTexGlowStripes] = glowStripes();
    paintings[kTexMarble] = marble();
    paintings[kTexGlass] = glass();
    paintings[kTexShiny] = flat({1, 1, 1}, 1);
    paintings[kTexBulbGlow] = flat({1, 1, 1}, 1);
    paintings[kTexDull] = flat({0, 0, 0}, 0);
    std::vector<TextureSpec> textures;
    for (const Painting& p : paintings) textures.push_back(encode(p));
    return textures;
}
