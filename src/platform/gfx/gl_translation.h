#pragma once
#include "platform/gfx/d3d9_types.h"
#include "platform/gfx/gl.h"

namespace platform::gfx {

// The D3D state values as GL takes them. Each function maps the enumeration
// values this layer offers; any other value maps to D3D's default for that
// state (the value a device starts with), so a stray number draws as the
// default would rather than handing GL an invalid enum.

struct BlendFactors {
    GLenum source;
    GLenum destination;
};

// D3DRS_SRCBLEND and D3DRS_DESTBLEND together: BOTHSRCALPHA and
// BOTHINVSRCALPHA set both factors from the source value alone.
BlendFactors blendFactors(DWORD source, DWORD destination);
GLenum blendFactor(DWORD blend);          // D3DBLEND, default ONE
GLenum blendEquation(DWORD op);           // D3DBLENDOP, default ADD
GLenum comparison(DWORD function);        // D3DCMP, default ALWAYS
GLenum stencilOperation(DWORD op);        // D3DSTENCILOP, default KEEP
GLenum polygonMode(DWORD fill);           // D3DFILLMODE, default SOLID
GLint addressMode(DWORD mode);            // D3DTEXTUREADDRESS, default WRAP
GLint magnificationFilter(DWORD filter);  // D3DTEXTUREFILTERTYPE; ANISOTROPIC reads as LINEAR
// MIPFILTER NONE maps to a filter without mips: a texture with one level
// would otherwise be incomplete and sample black.
GLint minificationFilter(DWORD minFilter, DWORD mipFilter);

// The GL face to cull for a D3DCULL mode; 0: culling off. The device renders
// rows top first, so D3D's clockwise front faces are GL's counter-clockwise
// (GL_CCW) ones: D3DCULL_CW culls GL_FRONT.
GLenum culledFace(DWORD cullMode);

GLenum primitiveMode(D3DPRIMITIVETYPE type);  // default TRIANGLELIST
// The vertices that primitives of a type take; 0 for a type this layer does
// not know.
GLsizei vertexCount(D3DPRIMITIVETYPE type, UINT primitives);

// How glVertexAttribPointer reads one D3DDECLTYPE element; size 0 for a type
// this layer cannot feed. D3DCOLOR is B, G, R, A bytes, which GL reads with
// the size GL_BGRA.
struct AttributeFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};
AttributeFormat attributeFormat(D3DDECLTYPE type);

// A state DWORD that holds a float's bits (D3DRS_POINTSIZE,
// D3DSAMP_MIPMAPLODBIAS).
float asFloat(DWORD bits);
// A D3DCOLOR (A, R, G, B from the top byte down) as GL's red, green, blue,
// alpha in 0..1.
void unpackColor(D3DCOLOR color, float out[4]);

}  // namespace platform::gfx
