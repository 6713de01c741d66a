#include "app/bitmap_font.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Every character the overlay may be given can be read: each printable one
// but the space has a glyph of its own (lower case shares the capital's),
// and anything else shows as '?'.
TEST(BitmapFont, EveryPrintableCharacterHasAGlyphOfItsOwn) {
    std::map<GlyphRows, char> seen;
    for (char c = '!'; c <= '~'; ++c) {
        const GlyphRows& rows = glyphRows(c);
        if (c >= 'a' && c <= 'z') {
            EXPECT_EQ(rows, glyphRows(static_cast<char>(c - 'a' + 'A'))) << c;
            continue;
        }
        bool lit = false;
        for (const uint8_t row : rows) {
            EXPECT_EQ(row >> kGlyphWidth, 0) << c << ": pixels beyond the glyph's width";
            lit = lit || row != 0;
        }
        EXPECT_TRUE(lit) << c;
        const auto [it, added] = seen.emplace(rows, c);
        EXPECT_TRUE(added) << c << " looks like " << it->second;
    }
    EXPECT_EQ(glyphRows(' '), GlyphRows{});
    for (const char c : {'\t', '\n', '\x7f', static_cast<char>(0xE9)}) EXPECT_EQ(glyphRows(c), glyphRows('?'));
}

}  // namespace
