// The D3D state values as GL takes them: every value the layer offers, and
// an unknown one that must fall back to D3D's default for the state.
#include "platform/gfx/gl_translation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

using namespace platform;
using namespace platform::gfx;

namespace {

// Checks, without a device, the functions that turn D3D state values into GL constants. Mappings
// with one input and one result go through expectTable, which calls the function for each row and
// compares. Those that take two inputs, return a struct or come in pairs have their own table and
// loop. The tests share only this row type, the helper and kUnknown, so they can run in any order.
struct Case {
    DWORD d3d;
    GLint gl;
};

// Lies outside the D3D enumerations it stands in for, so it reaches the fallback of a mapping and
// not one of its listed values.
constexpr DWORD kUnknown = 99;

// Checks one single-valued mapping against its table.
template <typename Map>
void expectTable(Map map, std::initializer_list<Case> cases) {
    // The cast lets functions returning GLenum and GLint share one table. EXPECT_EQ does not stop
    // the loop, so a wrong row does not hide later ones, and the printed D3D value tells which row
    // failed.
    for (const Case& c : cases) EXPECT_EQ(static_cast<GLint>(map(c.d3d)), c.gl) << "D3D value " << c.d3d;
}

TEST(GlTranslation, BlendFactor) {
    // The numbers of the two APIs overlap: D3DBLEND_ZERO is 1, which is also GL_ONE, so a value
    // passed on untranslated would be a valid but wrong factor.
    expectTable(blendFactor, {{D3DBLEND_ZERO, GL_ZERO},
                              {D3DBLEND_ONE, GL_ONE},
                              {D3DBLEND_SRCCOLOR, GL_SRC_COLOR},
                              {D3DBLEND_INVSRCCOLOR, GL_ONE_MINUS_SRC_COLOR},
                              {D3DBLEND_SRCALPHA, GL_SRC_ALPHA},
                              {D3DBLEND_INVSRCALPHA, GL_ONE_MINUS_SRC_ALPHA},
                              {D3DBLEND_DESTALPHA, GL_DST_ALPHA},
                              {D3DBLEND_INVDESTALPHA, GL_ONE_MINUS_DST_ALPHA},
                              {D3DBLEND_DESTCOLOR, GL_DST_COLOR},
                              {D3DBLEND_INVDESTCOLOR, GL_ONE_MINUS_DST_COLOR},
                              {D3DBLEND_SRCALPHASAT, GL_SRC_ALPHA_SATURATE},
                              {kUnknown, GL_ONE}});
}

// The BOTH values decide both factors; the destination value is ignored.
TEST(GlTranslation, BlendFactorPairs) {
    // The two BOTH rows pass destinations that would translate to GL_ZERO and GL_ONE if they were
    // read, so the expected alpha factors can only come from the source value.
    const struct {
        DWORD source, destination;
        GLenum glSource, glDestination;
    } cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {D3DBLEND_ONE, D3DBLEND_ONE, GL_ONE, GL_ONE},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, GL_DST_COLOR, GL_ZERO},
        {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
    };
    for (const auto& c : cases) {
        const BlendFactors factors = blendFactors(c.source, c.destination);
        EXPECT_EQ(factors.source, c.glSource) << c.source << ", " << c.destination;
        EXPECT_EQ(factors.destination, c.glDestination) << c.source << ", " << c.destination;
    }
}

TEST(GlTranslation, BlendEquation) {
    expectTable(blendEquation, {{D3DBLENDOP_ADD, GL_FUNC_ADD},
                                {D3DBLENDOP_SUBTRACT, GL_FUNC_SUBTRACT},
                                {D3DBLENDOP_REVSUBTRACT, GL_FUNC_REVERSE_SUBTRACT},
                                {D3DBLENDOP_MIN, GL_MIN},
                                {D3DBLENDOP_MAX, GL_MAX},
                                {kUnknown, GL_FUNC_ADD}});
}

// An unknown comparison becomes GL_ALWAYS, which rejects no pixel.
TEST(GlTranslation, Comparison) {
    expectTable(comparison, {{D3DCMP_NEVER, GL_NEVER},
                             {D3DCMP_LESS, GL_LESS},
                             {D3DCMP_EQUAL, GL_EQUAL},
                             {D3DCMP_LESSEQUAL, GL_LEQUAL},
                             {D3DCMP_GREATER, GL_GREATER},
                             {D3DCMP_NOTEQUAL, GL_NOTEQUAL},
                             {D3DCMP_GREATEREQUAL, GL_GEQUAL},
                             {D3DCMP_ALWAYS, GL_ALWAYS},
                             {kUnknown, GL_ALWAYS}});
}

// INCRSAT and DECRSAT clamp (GL_INCR, GL_DECR); INCR and DECR wrap.
TEST(GlTranslation, StencilOperation) {
    // The similar names are a trap. With an 8-bit stencil value of 255, INCRSAT stays at 255 while
    // INCR goes to 0; at 0, DECRSAT stays and DECR goes to 255.
    expectTable(stencilOperation, {{D3DSTENCILOP_KEEP, GL_KEEP},
                                   {D3DSTENCILOP_ZERO, GL_ZERO},
                                   {D3DSTENCILOP_REPLACE, GL_REPLACE},
                                   {D3DSTENCILOP_INCRSAT, GL_INCR},
                                   {D3DSTENCILOP_DECRSAT, GL_DECR},
                                   {D3DSTENCILOP_INVERT, GL_INVERT},
                                   {D3DSTENCILOP_INCR, GL_INCR_WRAP},
                                   {D3DSTENCILOP_DECR, GL_DECR_WRAP},
                                   {kUnknown, GL_KEEP}});
}

// Front faces are D3D's clockwise ones, which the row flip makes GL's
// counter-clockwise fronts: culling clockwise culls GL_FRONT.
TEST(GlTranslation, CulledFace) {
    // The 0 for D3DCULL_NONE is not a face that glCullFace accepts, so a caller must treat it as
    // culling switched off. An unknown value culls as CCW does, D3D's default.
    expectTable(culledFace, {{D3DCULL_NONE, 0}, {D3DCULL_CW, GL_FRONT}, {D3DCULL_CCW, GL_BACK}, {kUnknown, GL_BACK}});
}

TEST(GlTranslation, PolygonMode) {
    expectTable(polygonMode,
                {{D3DFILL_POINT, GL_POINT}, {D3DFILL_WIREFRAME, GL_LINE}, {D3DFILL_SOLID, GL_FILL}, {kUnknown, GL_FILL}});
}

TEST(GlTranslation, AddressMode) {
    expectTable(addressMode, {{D3DTADDRESS_WRAP, GL_REPEAT},
                              {D3DTADDRESS_MIRROR, GL_MIRRORED_REPEAT},
                              {D3DTADDRESS_CLAMP, GL_CLAMP_TO_EDGE},
                              {D3DTADDRESS_BORDER, GL_CLAMP_TO_BORDER},
                              {D3DTADDRESS_MIRRORONCE, GL_MIRROR_CLAMP_TO_EDGE},
                              {kUnknown, GL_REPEAT}});
}

TEST(GlTranslation, MagnificationFilter) {
    // Magnification uses no mip levels, so GL has just two filters here. Anisotropic becomes
    // GL_LINEAR because GL sets the degree of anisotropy through a separate parameter.
    expectTable(magnificationFilter, {{D3DTEXF_NONE, GL_NEAREST},
                                      {D3DTEXF_POINT, GL_NEAREST},
                                      {D3DTEXF_LINEAR, GL_LINEAR},
                                      {D3DTEXF_ANISOTROPIC, GL_LINEAR}});
}

// MIPFILTER NONE never picks a mipmapped filter.
TEST(GlTranslation, MinificationFilter) {
    // GL packs both D3D filters into one constant, the first word for sampling within a level and
    // the last for choosing between levels: LINEAR with mip POINT gives GL_LINEAR_MIPMAP_NEAREST.
    // Anisotropic counts as linear in either place.
    const struct {
        DWORD minFilter, mipFilter;
        GLint gl;
    } cases[] = {
        {D3DTEXF_POINT, D3DTEXF_NONE, GL_NEAREST},
        {D3DTEXF_LINEAR, D3DTEXF_NONE, GL_LINEAR},
        {D3DTEXF_ANISOTROPIC, D3DTEXF_NONE, GL_LINEAR},
        {D3DTEXF_POINT, D3DTEXF_POINT, GL_NEAREST_MIPMAP_NEAREST},
        {D3DTEXF_LINEAR, D3DTEXF_POINT, GL_LINEAR_MIPMAP_NEAREST},
        {D3DTEXF_POINT, D3DTEXF_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC, GL_LINEAR_MIPMAP_LINEAR},
    };
    for (const auto& c : cases)
        EXPECT_EQ(minificationFilter(c.minFilter, c.mipFilter), c.gl) << c.minFilter << ", " << c.mipFilter;
}

// Five primitives tell the formulas apart: n points, 2n = 10 for a line list, n + 1 = 6 for a line
// strip, 3n = 15 for a triangle list, n + 2 = 7 for a strip or fan. An unknown type still gets a
// valid mode, so the count of 0 is what keeps it from drawing.
TEST(GlTranslation, PrimitiveModeAndVertexCount) {
    const struct {
        D3DPRIMITIVETYPE type;
        GLenum mode;
        UINT primitives;
        GLsizei vertices;
    } cases[] = {
        {D3DPT_POINTLIST, GL_POINTS, 5, 5},
        {D3DPT_LINELIST, GL_LINES, 5, 10},
        {D3DPT_LINESTRIP, GL_LINE_STRIP, 5, 6},
        {D3DPT_TRIANGLELIST, GL_TRIANGLES, 5, 15},
        {D3DPT_TRIANGLESTRIP, GL_TRIANGLE_STRIP, 5, 7},
        {D3DPT_TRIANGLEFAN, GL_TRIANGLE_FAN, 5, 7},
        {static_cast<D3DPRIMITIVETYPE>(kUnknown), GL_TRIANGLES, 5, 0},  // not drawn: no vertices
    };
    for (const auto& c : cases) {
        EXPECT_EQ(primitiveMode(c.type), c.mode) << c.type;
        EXPECT_EQ(vertexCount(c.type, c.primitives), c.vertices) << c.type;
    }
}

// For D3DCOLOR the size is the constant GL_BGRA, not a count: glVertexAttribPointer then swaps red
// and blue, and accepts it only with normalized set. The normalized flag also separates UBYTE4,
// where a byte of 255 arrives as 255.0, from UBYTE4N, where it arrives as 1.0.
TEST(GlTranslation, AttributeFormat) {
    const struct {
        D3DDECLTYPE type;
        GLint size;
        GLenum glType;
        GLboolean normalized;
    } cases[] = {
        {D3DDECLTYPE_FLOAT1, 1, GL_FLOAT, GL_FALSE},
        {D3DDECLTYPE_FLOAT2, 2, GL_FLOAT, GL_FALSE},
        {D3DDECLTYPE_FLOAT3, 3, GL_FLOAT, GL_FALSE},
        {D3DDECLTYPE_FLOAT4, 4, GL_FLOAT, GL_FALSE},
        {D3DDECLTYPE_D3DCOLOR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE},
        {D3DDECLTYPE_UBYTE4, 4, GL_UNSIGNED_BYTE, GL_FALSE},
        {D3DDECLTYPE_UBYTE4N, 4, GL_UNSIGNED_BYTE, GL_TRUE},
        {D3DDECLTYPE_SHORT2, 2, GL_SHORT, GL_FALSE},
        {D3DDECLTYPE_SHORT4, 4, GL_SHORT, GL_FALSE},
        {D3DDECLTYPE_UNUSED, 0, 0, GL_FALSE},
    };
    for (const auto& c : cases) {
        const AttributeFormat format = attributeFormat(c.type);
        EXPECT_EQ(format.size, c.size) << int{c.type};
        // Size 0 marks a type with no attribute; its other fields carry no promise and are not
        // compared.
        if (c.size == 0) continue;
        EXPECT_EQ(format.type, c.glType) << int{c.type};
        EXPECT_EQ(format.normalized, c.normalized) << int{c.type};
    }
}

// A D3DCOLOR is A, R, G, B from the top byte down; GL wants red first.
TEST(GlTranslation, UnpackColor) {
    float rgba[4];
    // The bytes are 80, FF, 33, 00, so red is 255 / 255 = 1, green 51 / 255 = 0.2, blue 0 and
    // alpha 128 / 255, about 0.502.
    unpackColor(0x80FF3300u, rgba);
    EXPECT_FLOAT_EQ(rgba[0], 1.0f);
    EXPECT_FLOAT_EQ(rgba[1], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(rgba[2], 0.0f);
    EXPECT_FLOAT_EQ(rgba[3], 0x80 / 255.0f);
    // asFloat reinterprets the bits and does not convert the number: 0x3F800000 is the pattern of
    // 1.0f, while a numeric conversion would give 1065353216.
    EXPECT_FLOAT_EQ(asFloat(0x3F800000u), 1.0f);
    EXPECT_FLOAT_EQ(asFloat(0xBF000000u), -0.5f);
}

}  // namespace
