#include "render/shader_set.h"

#include <string>

#include "render/device.h"
#include "render/device_objects.h"
#include "render/shaders/shader_text.h"

using namespace platform;

IDirect3DVertexDeclaration9* shadowWriteDecl = nullptr;
IDirect3DVertexDeclaration9* pointLightDecl = nullptr;
IDirect3DVertexDeclaration9* renderAlphaObjectDecl = nullptr;
IDirect3DVertexDeclaration9* ambientLightDecl = nullptr;
IDirect3DVertexDeclaration9* writeToZBufferDecl = nullptr;
IDirect3DVertexDeclaration9* mulGlowSourceDecl = nullptr;
IDirect3DVertexDeclaration9* renderGlowSourceDecl = nullptr;
IDirect3DVertexDeclaration9* blurDecl = nullptr;

IDirect3DVertexShader9* WriteToShadowMapVS = nullptr;
IDirect3DPixelShader9* WriteToShadowMapPS = nullptr;
IDirect3DVertexShader9* pointLightVS = nullptr;
IDirect3DPixelShader9* pointLightPS[kPixelShaderVariants] = {};
IDirect3DPixelShader9* pointLightShadowPS[kPixelShaderVariants] = {};
IDirect3DVertexShader9* renderAlphaObjectVS = nullptr;
IDirect3DVertexShader9* ambientLightVS = nullptr;
IDirect3DPixelShader9* ambientLightPS[kPixelShaderVariants] = {};
IDirect3DVertexShader9* writeToZBufferVS = nullptr;
IDirect3DVertexShader9* mulGlowSourceVS = nullptr;
IDirect3DPixelShader9* mulGlowSourcePS = nullptr;
IDirect3DVertexShader9* renderGlowSourceVS = nullptr;
IDirect3DPixelShader9* renderGlowSourcePS = nullptr;
IDirect3DVertexShader9* blurVS = nullptr;
IDirect3DPixelShader9* blurPS = nullptr;

namespace {

// Mesh vertices (84 bytes on stream 0: position 0, normal 12, colour 24,
// coordinate sets 0..6 at 28 + 8 k) with their tangent frames (24 bytes on
// stream 1: tangent 0, binormal 12), and the 24-byte screen vertex
// (position 0, colour 12, coordinates 16).
constexpr D3DVERTEXELEMENT9 element(uint16_t stream, uint16_t offset, D3DDECLTYPE type, D3DDECLUSAGE usage,
                                    uint8_t usageIndex = 0) {
    return {stream, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
}

constexpr D3DVERTEXELEMENT9 kPositionOnly[] = {
    element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    D3DDECL_END(),
};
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
constexpr D3DVERTEXELEMENT9 kRenderAlphaObjectElements[] = {
    element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    element(0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    element(0, 28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    D3DDECL_END(),
};
constexpr D3DVERTEXELEMENT9 kAmbientLightElements[] = {
    element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    element(0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    element(0, 28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    element(0, 36, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
    D3DDECL_END(),
};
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

constexpr const char* kDeclarationMessage = "Failed creation of vertexDeclaration ";

bool createDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration,
                       const char* message) {
    return SUCCEEDED(device->CreateVertexDeclaration(elements, declaration)) || failCreation(message);
}

bool createVertexShader(const char* text, IDirect3DVertexShader9** shader, const char* message) {
    return SUCCEEDED(device->CreateVertexShader(text, shader)) || failCreation(message);
}

bool createPixelShader(const char* text, IDirect3DPixelShader9** shader, const char* message) {
    return SUCCEEDED(device->CreatePixelShader(text, shader)) || failCreation(message);
}

// The elements of a variant array in index order; the message names the
// element: "Failed to create pixelShader <name>[<index>]".
bool createPixelShaderArray(const char* const (&texts)[kPixelShaderVariants],
                            IDirect3DPixelShader9* (&shaders)[kPixelShaderVariants], const char* name) {
    for (int i = 0; i < kPixelShaderVariants; ++i) {
        const std::string message =
            std::string("Failed to create pixelShader ") + name + "[" + std::to_string(i) + "]";
        if (!createPixelShader(texts[i], &shaders[i], message.c_str())) return false;
    }
    return true;
}

}  // namespace

const ShaderTexts& builtInShaderTexts() {
    namespace text = shader_text;
    static const ShaderTexts texts = [] {
        ShaderTexts t{};
        t.writeToShadowMapVS = text::writeToShadowMapVS;
        t.writeToShadowMapPS = text::writeToShadowMapPS;
        t.pointLightVS = text::pointLightVS;
        for (int i = 0; i < kPixelShaderVariants; ++i) {
            t.pointLightPS[i] = text::pointLightPS[i];
            t.pointLightShadowPS[i] = text::pointLightShadowPS[i];
            t.ambientLightPS[i] = text::ambientLightPS[i];
        }
        t.renderAlphaObjectVS = text::renderAlphaObjectVS;
        t.ambientLightVS = text::ambientLightVS;
        t.writeToZBufferVS = text::writeToZBufferVS;
        t.mulGlowSourceVS = text::mulGlowSourceVS;
        t.mulGlowSourcePS = text::mulGlowSourcePS;
        t.renderGlowSourceVS = text::renderGlowSourceVS;
        t.renderGlowSourcePS = text::renderGlowSourcePS;
        t.blurVS = text::blurVS;
        t.blurPS = text::blurPS;
        return t;
    }();
    return texts;
}

bool createShaderSet() { return createShaderSet(builtInShaderTexts()); }

bool createShaderSet(const ShaderTexts& text) {
    return createDeclaration(kPositionOnly, &shadowWriteDecl, kDeclarationMessage) &&
           createVertexShader(text.writeToShadowMapVS, &WriteToShadowMapVS,
                              "Failed to create vertexShader WriteToShadowMap") &&
           createPixelShader(text.writeToShadowMapPS, &WriteToShadowMapPS,
                             "Failed to create pixelShader WriteToShadowMap") &&
           createDeclaration(kPointLightElements, &pointLightDecl, kDeclarationMessage) &&
           createVertexShader(text.pointLightVS, &pointLightVS, "Failed to create vertexShader pointLightVS") &&
           createPixelShaderArray(text.pointLightPS, pointLightPS, "pointLightPS") &&
           createPixelShaderArray(text.pointLightShadowPS, pointLightShadowPS, "pointLightShadowPS") &&
           createDeclaration(kRenderAlphaObjectElements, &renderAlphaObjectDecl,
                             "Failed creation of renderAlphaObjectDecl ") &&
           createVertexShader(text.renderAlphaObjectVS, &renderAlphaObjectVS,
                              "Failed to create vertexShader renderAlphaObjectVS") &&
           createDeclaration(kAmbientLightElements, &ambientLightDecl, kDeclarationMessage) &&
           createVertexShader(text.ambientLightVS, &ambientLightVS, "Failed to create vertexShader ambientLightVS") &&
           createPixelShaderArray(text.ambientLightPS, ambientLightPS, "ambientLightPS") &&
           createDeclaration(kPositionOnly, &writeToZBufferDecl, kDeclarationMessage) &&
           createVertexShader(text.writeToZBufferVS, &writeToZBufferVS,
                              "Failed to create vertexShader writeToZBufferVS") &&
           createDeclaration(kMulGlowSourceElements, &mulGlowSourceDecl, kDeclarationMessage) &&
           createVertexShader(text.mulGlowSourceVS, &mulGlowSourceVS,
                              "Failed to create vertexShader mulGlowSourceVS") &&
           createPixelShader(text.mulGlowSourcePS, &mulGlowSourcePS, "Failed to create pixelShader mulGlowSourcePS") &&
           createDeclaration(kRenderGlowSourceElements, &renderGlowSourceDecl, kDeclarationMessage) &&
           createVertexShader(text.renderGlowSourceVS, &renderGlowSourceVS,
                              "Failed to create vertexShader renderGlowSourceVS") &&
           createPixelShader(text.renderGlowSourcePS, &renderGlowSourcePS,
                             "Failed to create pixelShader renderGlowSourcePS") &&
           createDeclaration(kBlurElements, &blurDecl, kDeclarationMessage) &&
           createVertexShader(text.blurVS, &blurVS, "Failed to create vertexShader blurVS") &&
           createPixelShader(text.blurPS, &blurPS, "Failed to create pixelShader blurPS");
}

void releaseShaderSet() {
    releaseObject(WriteToShadowMapVS);
    releaseObject(WriteToShadowMapPS);
    releaseObject(shadowWriteDecl);
    releaseObject(pointLightVS);
    for (int i = 0; i < kPixelShaderVariants; ++i) {
        releaseObject(pointLightPS[i]);
        releaseObject(pointLightShadowPS[i]);
    }
    releaseObject(pointLightDecl);
    for (IDirect3DPixelShader9*& shader : ambientLightPS) releaseObject(shader);
    releaseObject(ambientLightVS);
    releaseObject(ambientLightDecl);
    releaseObject(mulGlowSourceVS);
    releaseObject(mulGlowSourcePS);
    releaseObject(mulGlowSourceDecl);
    releaseObject(renderGlowSourceVS);
    releaseObject(renderGlowSourcePS);
    releaseObject(renderGlowSourceDecl);
    releaseObject(blurVS);
    releaseObject(blurPS);
    releaseObject(blurDecl);
    releaseObject(writeToZBufferVS);
    releaseObject(writeToZBufferDecl);
    releaseObject(renderAlphaObjectVS);
    releaseObject(renderAlphaObjectDecl);
}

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
