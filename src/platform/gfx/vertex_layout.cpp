/*
 * Translates the two D3D9 ways of describing a vertex, an element list and an FVF code, into one
 * VertexLayout that names shader attribute locations. Both entry points reset the output first,
 * then append attributes and set the fixed-function flags as they go. A false result can therefore
 * leave the layout partly filled, so use it only after true.
 */
#include "platform/gfx/vertex_layout.h"

#include <algorithm>

namespace platform::gfx {

namespace {

// -1 for usages no shader input receives.
int locationOf(uint8_t usage, uint8_t usageIndex) {
    switch (usage) {
        case D3DDECLUSAGE_POSITION:
        case D3DDECLUSAGE_POSITIONT:
            return usageIndex == 0 ? kPosition : -1;
        case D3DDECLUSAGE_NORMAL:
            return usageIndex == 0 ? kNormal : -1;
        case D3DDECLUSAGE_COLOR:
            return usageIndex < 2 ? kColor0 + usageIndex : -1;
        case D3DDECLUSAGE_TEXCOORD:
            // The index is added to the first location of its group, so TEXCOORD with index 3
            // gives 4 + 3 = 7. The limit keeps a larger index from running into kTangent.
            return usageIndex < 8 ? kTexcoord0 + usageIndex : -1;
        case D3DDECLUSAGE_TANGENT:
            return usageIndex == 0 ? kTangent : -1;
        case D3DDECLUSAGE_BINORMAL:
            return usageIndex == 0 ? kBinormal : -1;
        case D3DDECLUSAGE_BLENDWEIGHT:
            return usageIndex == 0 ? kBlendWeight : -1;
        case D3DDECLUSAGE_PSIZE:
            return usageIndex == 0 ? kPointSize : -1;
        default:
            return -1;
    }
}

bool knownType(uint8_t type) {
    return type <= D3DDECLTYPE_UBYTE4N;
}

}  // namespace

bool layoutFromDeclaration(const D3DVERTEXELEMENT9* elements, VertexLayout* layout) {
    *layout = VertexLayout{};
    for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF; ++e) {
        // Checked before the usage, so a bad stream, type or method refuses the declaration even
        // on an element that would be skipped below.
        if (e->Stream >= 16 || !knownType(e->Type) || e->Method != D3DDECLMETHOD_DEFAULT) return false;
        const int location = locationOf(e->Usage, e->UsageIndex);
        if (location < 0) continue;
        // POSITION and POSITIONT share kPosition, so a declaration with both is refused too.
        for (const VertexAttribute& a : layout->attributes) {
            if (a.location == location) return false;  // the same usage twice
        }
        layout->attributes.push_back({e->Stream, e->Offset, static_cast<D3DDECLTYPE>(e->Type), location});
        if (e->Usage == D3DDECLUSAGE_POSITIONT) layout->pretransformed = true;
        if (location == kColor0) layout->hasDiffuse = true;
        if (location == kColor1) layout->hasSpecular = true;
        if (location >= kTexcoord0 && location < kTexcoord0 + 8) {
            // Highest index plus one, not a tally: TEXCOORD3 alone gives 4.
            layout->texcoordCount = std::max<UINT>(layout->texcoordCount, location - kTexcoord0 + 1);
        }
    }
    return true;
}

bool layoutFromFvf(DWORD fvf, VertexLayout* layout) {
    *layout = VertexLayout{};
    // FVF fields have a fixed order in memory, so the order of the add calls decides the offsets.
    // XYZ, normal, diffuse and one texture set land at 0, 12, 24 and 28, with a stride of 36.
    UINT offset = 0;
    auto add = [&](D3DDECLTYPE type, int location, UINT size) {
        layout->attributes.push_back({0, offset, type, location});
        offset += size;
    };
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ:
            add(D3DDECLTYPE_FLOAT3, kPosition, 12);
            break;
        case D3DFVF_XYZRHW:
            add(D3DDECLTYPE_FLOAT4, kPosition, 16);
            layout->pretransformed = true;
            break;
        default:
            return false;
    }
    if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, kNormal, 12);
    if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, kPointSize, 4);
    if (fvf & D3DFVF_DIFFUSE) {
        add(D3DDECLTYPE_D3DCOLOR, kColor0, 4);
        layout->hasDiffuse = true;
    }
    if (fvf & D3DFVF_SPECULAR) {
        add(D3DDECLTYPE_D3DCOLOR, kColor1, 4);
        layout->hasSpecular = true;
    }
    // Texture coordinate sets are two-dimensional: the size bits above the
    // count are not offered.
    if (fvf >> 16) return false;
    const UINT texcoords = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (texcoords > 8) return false;
    for (UINT i = 0; i < texcoords; ++i) add(D3DDECLTYPE_FLOAT2, kTexcoord0 + static_cast<int>(i), 8);
    layout->texcoordCount = texcoords;
    layout->fvfStride = offset;
    return true;
}

}  // namespace platform::gfx
