#pragma once
#include <vector>

#include "platform/gfx/d3d9_types.h"

namespace platform::gfx {

// Attribute locations that vertex shaders name in layout(location = ...).
enum AttributeLocation : int {
    kPosition = 0,
    kNormal = 1,
    kColor0 = 2,
    kColor1 = 3,
    kTexcoord0 = 4,  // TEXCOORD0..7 are 4..11
    kTangent = 12,
    kBinormal = 13,
    kBlendWeight = 14,
    kPointSize = 15,
    kLocationCount = 16,
};

struct VertexAttribute {
    UINT stream;
    UINT offset;
    D3DDECLTYPE type;
    int location;
};

// A vertex declaration or FVF as the attributes it feeds, plus what the
// fixed-function vertex program needs to know about it.
struct VertexLayout {
    std::vector<VertexAttribute> attributes;
    bool pretransformed = false;  // XYZRHW / POSITIONT
    bool hasDiffuse = false;
    bool hasSpecular = false;
    UINT texcoordCount = 0;
    UINT fvfStride = 0;  // FVF layouts only: the size of one vertex
};

// False for element lists this layer cannot feed.
bool layoutFromDeclaration(const D3DVERTEXELEMENT9* elements, VertexLayout* layout);
bool layoutFromFvf(DWORD fvf, VertexLayout* layout);

}  // namespace platform::gfx
