#pragma once
#include <array>
#include <cstdint>

// The overlay's letters: 5 x 7 pixel glyphs of printable ASCII, a row a
// byte, bit 4 the leftmost pixel. Lower-case letters are drawn as capitals;
// a character outside printable ASCII is drawn as '?', so any text the
// program is given can be shown.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

using GlyphRows = std::array<uint8_t, kGlyphHeight>;

// The rows of a character's glyph, top first; the space is blank.
const GlyphRows& glyphRows(char c);
