/*
 * Creates and releases the renderer's vertex declarations and shaders from one constant table, so
 * both walks cover the same objects. Each row holds the address of a global pointer together with
 * the elements or texts needed to fill it. Creation goes down the table through the global
 * `device`, which must exist by then, and stops at the first failure; release goes back up and
 * also serves after a partial creation. Separately, a texture operation is mapped to the index of
 * the pixel shader variant that combines two diffuse maps in that way.
 */
#include "render/shader_set.h"

#include <iterator>
#include <string>

#include "render/device.h"
#include "render/device_objects.h"
#include "render/shaders/shader_text.h"

using namespace platform;

namespace {

// Mesh vertices (84 bytes on stream 0: position 0, normal 12, colour 24,
// coordinate sets 0..6 at 28 + 8 k) with their tangent frames (24 bytes on
// stream 1: tangent 0, binormal 12), and the 24-byte screen vertex
// (position 0, colour 12, coordinates 16).
constexpr D3DVERTEXELEMENT9 element(uint16_t stream, uint16_t offset, D3DDECLTYPE type, D3DDECLUSAGE usage,
                                    uint8_t usageIndex = 0) {
    return {stream, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
}

// Shared by shadowWriteDecl and writeToZBufferDecl, whose vertex shaders read POSITION0 alone and
// set w to 1 themselves. A declaration carries no stride, so the other 72 bytes of a mesh vertex
// are skipped only by the stride given when the stream is bound.
constexpr D3DVERTEXELEMENT9 kPositionOnly[] = {
    element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    D3DDECL_END(),
};
// The tangent and binormal come from stream 1 under TEXCOORD 4 and 5, the locations where
// pointLightVS reads them, so both streams must be bound. These usage indices are not the mesh's
// own coordinate sets 4 and 5, which this declaration leaves out.
constexpr D3DVERTEXELEMENT9 kPointLightElements[] = {
    element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    element(0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    element(0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    element(0, 28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    element(0, 36, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
    element(0, 44, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 2),
    element(0, 52, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 3),
    element(1, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 4),
    element(1, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 5),
    D3DDECL_END(),
};
// The normal at 12 is skipped. The colour is needed for its alpha alone, since renderAlphaObjectVS
// outputs black.
constexpr D3DVERTEXELEMENT9 kRenderAlphaObjectElements[] = {
    element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    element(0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    element(0, 28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    D3DDECL_END(),
};
// Sets 0 and 1 place the two diffuse maps, which ambientLightPS samples separately before
// combining them.
constexpr D3DVERTEXELEMENT9 kAmbientLightElements[] = {
    element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    element(0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    element(0, 28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    element(0, 36, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
    D3DDECL_END(),
};
// These offsets must follow ClipSpaceVertex: three floats, a four-byte colour at 12, then the
// coordinate pair at 16.
constexpr D3DVERTEXELEMENT9 kMulGlowSourceElements[] = {
    element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    element(0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    element(0, 16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    D3DDECL_END(),
};
// Coordinate set 4 of the mesh vertex, read as the shader's coordinate 0.
constexpr D3DVERTEXELEMENT9 kRenderGlowSourceElements[] = {
    element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    element(0, 60, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    D3DDECL_END(),
};
// The screen vertex without its colour.
constexpr D3DVERTEXELEMENT9 kBlurElements[] = {
    element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    element(0, 16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    D3DDECL_END(),
};

// One object of the set: a vertex declaration of `elements`, a vertex
// shader, or `variants` pixel shaders, each of its text. A failure's message
// names the object by `name`.
struct ShaderObject {
    // Each row sets exactly one of `declaration`, `vertexShader` and `pixelShaders`; the two left
    // null tell the create and release code which kind the row is.
    IDirect3DVertexDeclaration9** declaration = nullptr;
    const D3DVERTEXELEMENT9* elements = nullptr;
    IDirect3DVertexShader9** vertexShader = nullptr;
    // The first of `variants` consecutive pointers, or the address of a single pointer when
    // `variants` is 1.
    IDirect3DPixelShader9** pixelShaders = nullptr;
    int variants = 1;
    // Points at the text pointers, not at the text, so a single shader and an array of variants
    // are read alike. It also lets the table be constexpr: the address of an extern pointer is a
    // constant expression, while its value, defined in another source file, is not.
    const char* const* texts = nullptr;
    const char* name = nullptr;
};

// In creation order.
constexpr ShaderObject kShaderObjects[] = {
    {.declaration = &shadowWriteDecl, .elements = kPositionOnly, .name = "vertexDeclaration"},
    {.vertexShader = &WriteToShadowMapVS, .texts = &shader_text::writeToShadowMapVS, .name = "WriteToShadowMap"},
    {.pixelShaders = &WriteToShadowMapPS, .texts = &shader_text::writeToShadowMapPS, .name = "WriteToShadowMap"},
    {.declaration = &pointLightDecl, .elements = kPointLightElements, .name = "vertexDeclaration"},
    {.vertexShader = &pointLightVS, .texts = &shader_text::pointLightVS, .name = "pointLightVS"},
    {.pixelShaders = pointLightPS, .variants = kPixelShaderVariants, .texts = shader_text::pointLightPS,
     .name = "pointLightPS"},
    {.pixelShaders = pointLightShadowPS, .variants = kPixelShaderVariants, .texts = shader_text::pointLightShadowPS,
     .name = "pointLightShadowPS"},
    {.declaration = &renderAlphaObjectDecl, .elements = kRenderAlphaObjectElements, .name = "renderAlphaObjectDecl"},
    {.vertexShader = &renderAlphaObjectVS, .texts = &shader_text::renderAlphaObjectVS, .name = "renderAlphaObjectVS"},
    {.declaration = &ambientLightDecl, .elements = kAmbientLightElements, .name = "vertexDeclaration"},
    {.vertexShader = &ambientLightVS, .texts = &shader_text::ambientLightVS, .name = "ambientLightVS"},
    {.pixelShaders = ambientLightPS, .variants = kPixelShaderVariants, .texts = shader_text::ambientLightPS,
     .name = "ambientLightPS"},
    {.declaration = &writeToZBufferDecl, .elements = kPositionOnly, .name = "vertexDeclaration"},
    {.vertexShader = &writeToZBufferVS, .texts = &shader_text::writeToZBufferVS, .name = "writeToZBufferVS"},
    {.declaration = &mulGlowSourceDecl, .elements = kMulGlowSourceElements, .name = "vertexDeclaration"},
    {.vertexShader = &mulGlowSourceVS, .texts = &shader_text::mulGlowSourceVS, .name = "mulGlowSourceVS"},
    {.pixelShaders = &mulGlowSourcePS, .texts = &shader_text::mulGlowSourcePS, .name = "mulGlowSourcePS"},
    {.declaration = &renderGlowSourceDecl, .elements = kRenderGlowSourceElements, .name = "vertexDeclaration"},
    {.vertexShader = &renderGlowSourceVS, .texts = &shader_text::renderGlowSourceVS, .name = "renderGlowSourceVS"},
    {.pixelShaders = &renderGlowSourcePS, .texts = &shader_text::renderGlowSourcePS, .name = "renderGlowSourcePS"},
    {.declaration = &blurDecl, .elements = kBlurElements, .name = "vertexDeclaration"},
    {.vertexShader = &blurVS, .texts = &shader_text::blurVS, .name = "blurVS"},
    {.pixelShaders = &blurPS, .texts = &shader_text::blurPS, .name = "blurPS"},
};

// Compares the address of the global pointer, not the shader it holds, so the match works before
// anything is created. &ambientLightPS[5] replaces the text of variant 5 and leaves the other
// seven alone.
const char* textOf(const void* object, const char* builtIn, const ShaderTextOverride& override) {
    return object == override.object ? override.text : builtIn;
}

// Creates whichever kind the row names. When a variant fails, the earlier ones stay in their
// globals: a failure at pointLightPS[3] leaves 0 to 2 created and reports "pointLightPS[3]".
bool createShaderObject(const ShaderObject& row, const ShaderTextOverride& override) {
    if (row.declaration != nullptr) {
        return SUCCEEDED(device->CreateVertexDeclaration(row.elements, row.declaration)) ||
               failCreation((std::string("Failed creation of ") + row.name + " ").c_str());
    }
    if (row.vertexShader != nullptr) {
        return SUCCEEDED(device->CreateVertexShader(textOf(row.vertexShader, *row.texts, override),
                                                    row.vertexShader)) ||
               failCreation((std::string("Failed to create vertexShader ") + row.name).c_str());
    }
    // An array's message names the element: "<name>[<index>]".
    for (int i = 0; i < row.variants; ++i) {
        // This element address is both where the new shader is stored and the key compared with
        // the override.
        IDirect3DPixelShader9** shader = &row.pixelShaders[i];
        if (FAILED(device->CreatePixelShader(textOf(shader, row.texts[i], override), shader))) {
            std::string message = std::string("Failed to create pixelShader ") + row.name;
            if (row.variants > 1) message += "[" + std::to_string(i) + "]";
            return failCreation(message.c_str());
        }
    }
    return true;
}

}  // namespace

// The empty override has a null `object`, which equals no global's address, so every built-in text
// is used.
bool createShaderSet() { return createShaderSet(ShaderTextOverride{}); }

// Pointers are stored without releasing what they held before, so releaseShaderSet has to come
// between two creations.
bool createShaderSet(const ShaderTextOverride& override) {
    for (const ShaderObject& row : kShaderObjects) {
        if (!createShaderObject(row, override)) return false;
    }
    return true;
}

// In the reverse of creation.
void releaseShaderSet() {
    for (auto row = std::rbegin(kShaderObjects); row != std::rend(kShaderObjects); ++row) {
        if (row->declaration != nullptr) releaseObject(*row->declaration);
        if (row->vertexShader != nullptr) releaseObject(*row->vertexShader);
        // The null test belongs in the loop condition because `variants` is 1 even in declaration
        // and vertex shader rows, where there is no array to index.
        for (int i = 0; row->pixelShaders != nullptr && i < row->variants; ++i) releaseObject(row->pixelShaders[i]);
    }
}

// The numbers must keep the order of kCombineDiffuse, from which the variant texts are built:
// D3DTOP_ADDSIGNED gives 4, whose text returns d1 + d2 - 0.5. The result stays within 0 to 7, so
// it can index the variant arrays directly.
int pixelShaderVariant(uint32_t colourOp) {
    switch (colourOp) {
        case D3DTOP_MODULATE2X: return 1;
        case D3DTOP_MODULATE4X: return 2;
        case D3DTOP_ADD: return 3;
        case D3DTOP_ADDSIGNED: return 4;
        case D3DTOP_ADDSIGNED2X: return 5;
        case D3DTOP_SUBTRACT: return 6;
        case D3DTOP_BLENDTEXTUREALPHA: return 7;
        default: return 0;
    }
}
