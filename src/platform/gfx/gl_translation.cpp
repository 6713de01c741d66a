/*
 * Turns D3D9 state numbers, primitive types, vertex element types and packed values into what GL
 * calls accept. The functions are independent of the device: they share no state, make no GL calls
 * and can be called in any order. Most are switches whose default branch also serves a value with
 * no case of its own, so a missing D3D name is usually found there. The caller has to check for
 * zero from culledFace and attributeFormat before passing the result on.
 */
#include "platform/gfx/gl_translation.h"

#include <cstring>

namespace platform::gfx {

namespace {
// GL has no anisotropic filter enum; the degree of anisotropy is a separate sampler parameter, so
// here the filter counts as linear.
bool isLinear(DWORD filter) { return filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC; }
}  // namespace

GLenum blendFactor(DWORD blend) {
    switch (blend) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        // D3DBLEND_ONE arrives here too.
        default: return GL_ONE;
    }
}

// The two BOTH values are looked for in the source alone, and the destination is then ignored:
// BOTHSRCALPHA with ZERO still gives SRC_ALPHA and ONE_MINUS_SRC_ALPHA. Passed as the destination,
// they fall through to blendFactor's default, GL_ONE.
BlendFactors blendFactors(DWORD source, DWORD destination) {
    if (source == D3DBLEND_BOTHSRCALPHA) return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    if (source == D3DBLEND_BOTHINVSRCALPHA) return {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA};
    return {blendFactor(source), blendFactor(destination)};
}

GLenum blendEquation(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN: return GL_MIN;
        case D3DBLENDOP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLenum comparison(DWORD function) {
    switch (function) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_LESSEQUAL: return GL_LEQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum stencilOperation(DWORD op) {
    switch (op) {
        case D3DSTENCILOP_ZERO: return GL_ZERO;
        case D3DSTENCILOP_REPLACE: return GL_REPLACE;
        // The names cross over: D3D's INCRSAT stops at the limit, as GL_INCR does, while D3D's
        // INCR wraps, as GL_INCR_WRAP does. At 255 in an 8-bit stencil buffer the first stays 255
        // and the second goes to 0. DECRSAT and DECR differ in the same way at 0.
        case D3DSTENCILOP_INCRSAT: return GL_INCR;
        case D3DSTENCILOP_DECRSAT: return GL_DECR;
        case D3DSTENCILOP_INVERT: return GL_INVERT;
        case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
        case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

GLenum polygonMode(DWORD fill) {
    switch (fill) {
        case D3DFILL_POINT: return GL_POINT;
        case D3DFILL_WIREFRAME: return GL_LINE;
        default: return GL_FILL;
    }
}

GLint addressMode(DWORD mode) {
    switch (mode) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

GLint magnificationFilter(DWORD filter) { return isLinear(filter) ? GL_LINEAR : GL_NEAREST; }

// GL packs two choices into one enum: the first word is the filter within a mip level, the last
// the one between levels. A LINEAR minFilter with a POINT mipFilter gives
// GL_LINEAR_MIPMAP_NEAREST.
GLint minificationFilter(DWORD minFilter, DWORD mipFilter) {
    const bool linear = isLinear(minFilter);
    if (mipFilter == D3DTEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
    if (isLinear(mipFilter)) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
}

GLenum culledFace(DWORD cullMode) {
    switch (cullMode) {
        case D3DCULL_NONE: return 0;
        case D3DCULL_CW: return GL_FRONT;
        // Covers D3DCULL_CCW, the mode a D3D device starts with.
        default: return GL_BACK;
    }
}

GLenum primitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_POINTLIST: return GL_POINTS;
        case D3DPT_LINELIST: return GL_LINES;
        case D3DPT_LINESTRIP: return GL_LINE_STRIP;
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

// A list takes separate vertices for each primitive, while a strip or fan shares them: 10
// triangles need 30 vertices as a list but 12 as a strip. Zero primitives still give 1 for a line
// strip and 2 for a triangle strip or fan, too few for GL to draw anything.
GLsizei vertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
        case D3DPT_POINTLIST: return static_cast<GLsizei>(primitives);
        case D3DPT_LINELIST: return static_cast<GLsizei>(primitives * 2);
        case D3DPT_LINESTRIP: return static_cast<GLsizei>(primitives + 1);
        case D3DPT_TRIANGLELIST: return static_cast<GLsizei>(primitives * 3);
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return static_cast<GLsizei>(primitives + 2);
        default: return 0;
    }
}

AttributeFormat attributeFormat(D3DDECLTYPE type) {
    switch (type) {
        case D3DDECLTYPE_FLOAT1: return {1, GL_FLOAT, GL_FALSE};
        case D3DDECLTYPE_FLOAT2: return {2, GL_FLOAT, GL_FALSE};
        case D3DDECLTYPE_FLOAT3: return {3, GL_FLOAT, GL_FALSE};
        case D3DDECLTYPE_FLOAT4: return {4, GL_FLOAT, GL_FALSE};
        // GL accepts the size GL_BGRA only with normalized set, so the shader sees each channel in
        // 0..1.
        case D3DDECLTYPE_D3DCOLOR: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
        // Not normalized: a byte of 255 reaches the shader as 255.0, whereas UBYTE4N below makes
        // it 1.0. The SHORT types keep their plain values as well.
        case D3DDECLTYPE_UBYTE4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
        case D3DDECLTYPE_UBYTE4N: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
        case D3DDECLTYPE_SHORT2: return {2, GL_SHORT, GL_FALSE};
        case D3DDECLTYPE_SHORT4: return {4, GL_SHORT, GL_FALSE};
        default: return {0, 0, GL_FALSE};
    }
}

float asFloat(DWORD bits) {
    float value;
    // Copies the bits without converting the number, so 0x3F800000 becomes 1.0. A pointer cast
    // would break C++'s aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128 / 255, about 0.502. The top byte needs no
// mask, since the shift leaves nothing above it.
void unpackColor(D3DCOLOR color, float out[4]) {
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>(color >> 24) / 255.0f;
}

}  // namespace platform::gfx
