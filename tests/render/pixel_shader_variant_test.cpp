/*
 * Checks pixelShaderVariant against a table of colour operations and expected variants, covering
 * both ends of the mapped range, the gap inside it and values beyond it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "render/shader_set.h"

namespace {

// The operation is unsigned and 32 bits wide, so the table can include the largest value,
// 0xFFFFFFFF, which must fall back to 0 too.
struct VariantCase {
    uint32_t colourOp;
    int variant;
};

class PixelShaderVariant : public testing::TestWithParam<VariantCase> {};

TEST_P(PixelShaderVariant, MapsTheColourOperationToItsVariant) {
    EXPECT_EQ(pixelShaderVariant(GetParam().colourOp), GetParam().variant);
}

// 4 to 10 and 13 select their own variants; 11 and 12 sit between them and
// fall back to modulate, like everything outside 4 to 13.
INSTANTIATE_TEST_SUITE_P(Table, PixelShaderVariant,
                         testing::Values(VariantCase{4, 0}, VariantCase{5, 1}, VariantCase{6, 2}, VariantCase{7, 3},
                                         VariantCase{8, 4}, VariantCase{9, 5}, VariantCase{10, 6},
                                         VariantCase{13, 7}, VariantCase{11, 0}, VariantCase{12, 0},
                                         VariantCase{0, 0}, VariantCase{1, 0}, VariantCase{3, 0},
                                         VariantCase{14, 0}, VariantCase{0xFFFFFFFFu, 0}),
                         [](const testing::TestParamInfo<VariantCase>& info) {
                             // Names come from the operation alone, as in ColourOp13, so listing
                             // an operation twice would give a duplicate name, which GoogleTest
                             // rejects.
                             return "ColourOp" + std::to_string(info.param.colourOp);
                         });

}  // namespace
