// The walk over a scene's draw list that every pass shares, with its state
// cache: textures, pixel shaders, alpha arguments, world matrix constants,
// stream sources and indices are set only when they differ from what the
// same pass set last.
#include "render/device.h"
#include "render/layer_table.h"
#include "render/pass_states.h"
#include "render/shader_registers.h"
#include "render/shader_set.h"
#include "render/texture_tables.h"
#include "scene/scene.h"
#include "scene/scene_drawing.h"
#include "video/video_clips.h"

using namespace platform;

namespace {

constexpr int32_t kNone = -1;
constexpr UINT kMeshVertexStride = sizeof(MeshVertex);
constexpr UINT kTangentStride = sizeof(VertexTangents);

// What the current pass has set. Numbers are -1 when nothing is known.
struct StateCache {
    int32_t slotKey = kNone;
    int32_t object = kNone;
    int32_t texture[4] = {kNone, kNone, kNone, kNone};
    uint32_t video[2] = {0, 0};
    int32_t variant = kNone;
    int32_t alphaArg1[2] = {kNone, kNone};
    // -1 until the first subset of a pass: that subset always sets the
    // ambient pass's `vAmbientLight`, so an unlit first subset gets white
    // and not the ambient colour the pass set-up left there.
    int32_t lit = kNone;
};
StateCache cache;

void setWorldViewProjection() {
    device->SetVertexShaderConstantF(vertexRegister::mWVP, &currentCamera->worldViewProjectionT.m[0][0], 4);
}
// The camera keeps world transposed after UpdateShaderMatrices, so its first
// three rows are the columns `mW` takes.
void setWorld() { device->SetVertexShaderConstantF(vertexRegister::mW, &currentCamera->world.m[0][0], 3); }

// Every pass starts with nothing remembered: the alpha-object pass too,
// since the image effects before it bind their own streams and constants.
// The passes that draw from a camera set up for them (the shadow cube
// faces, the glow sources) also take its matrices at once.
void startPass() {
    cache = StateCache{};
    if (currentPass == kPassShadowMap || currentPass == kPassGlowSource) setWorldViewProjection();
    if (currentPass == kPassShadowMap) setWorld();
}

// A texture number outside the table binds no texture.
IDirect3DBaseTexture9* tableTexture(uint32_t number) {
    return number < kTextureTableSlots ? textureTable.textures[number] : nullptr;
}

// Diffuse layers 0 and 1 on stages 0 and 1, with their alpha arguments.
// A video layer's number is a clip slot: it binds the texture that clip's
// frames are copied into (none when the slot holds no playable clip).
void bindDiffuseLayers(const SubsetMaterial& material) {
    for (DWORD stage = 0; stage < 2; ++stage) {
        const TextureLayer& layer = material.layers[stage];
        if (cache.texture[stage] != static_cast<int32_t>(layer.texture) || cache.video[stage] != layer.isVideo) {
            cache.texture[stage] = static_cast<int32_t>(layer.texture);
            cache.video[stage] = layer.isVideo;
            device->SetTexture(stage, layer.isVideo ? GetVideoTexture(layer.texture) : tableTexture(layer.texture));
        }
    }
    for (DWORD stage = 0; stage < 2; ++stage) {
        const auto argument = static_cast<int32_t>(material.layers[stage].alphaArg1);
        if (cache.alphaArg1[stage] != argument) {
            cache.alphaArg1[stage] = argument;
            device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, material.layers[stage].alphaArg1);
        }
    }
}

void bindTableLayer(DWORD stage, uint32_t number) {
    if (cache.texture[stage] == static_cast<int32_t>(number)) return;
    cache.texture[stage] = static_cast<int32_t>(number);
    device->SetTexture(stage, tableTexture(number));
}

// The pass's pixel shader for the subset's variant.
void setVariantShader(const SubsetMaterial& m) {
    const int variant = pixelShaderVariant(m.layers[1].colourOp);
    if (cache.variant == variant) return;
    cache.variant = variant;
    device->SetPixelShader(passPixelShader(passState(currentPass), variant, layerTable[currentLayer].shadowsOn != 0));
}

bool keptOutOfPass(const SubsetMaterial& m) {
    if (m.kind == kSubsetPointLight || m.kind == kSubsetAmbientLight) return true;
    switch (currentPass) {
        case kPassDepth: return m.transparent != 0;
        case kPassShadowMap: return m.noShadow != 0 || m.lit == 0;
        case kPassPointLight: return m.lit == 0;
        case kPassGlowSource: return m.layers[4].texture == 1;
        case kPassAlphaObject: return m.transparent != 0 || m.lit == 0;
        default: return false;
    }
}

void ambientSubsetState(const SubsetMaterial& m) {
    if (m.transparent) {
        device->SetRenderState(D3DRS_SRCBLEND, m.srcBlend);
        device->SetRenderState(D3DRS_DESTBLEND, m.destBlend);
    }
    if (cache.lit != m.lit) {
        cache.lit = m.lit;
        static constexpr float kWhite[4] = {1, 1, 1, 1};
        device->SetVertexShaderConstantF(vertexRegister::vAmbientLight, m.lit ? &currentLight->Ambient.r : kWhite, 1);
    }
    const float transparent[4] = {m.transparent ? 1.0f : 0.0f, 0, 0, 0};
    device->SetPixelShaderConstantF(pixelRegister::transparent, transparent, 1);
    setVariantShader(m);
    bindDiffuseLayers(m);
}

void pointLightSubsetState(const SubsetMaterial& m) {
    setVariantShader(m);
    bindDiffuseLayers(m);
    bindTableLayer(2, m.layers[2].texture);
    bindTableLayer(3, m.layers[3].texture);
}

}  // namespace

void DrawSceneItems(Scene& scene) {
    startPass();
    for (const DrawItem& item : scene.drawItems) {
        Model& model = item.slotKey == 0 ? scene.own : scene.placed[item.slotKey - 1];
        if (static_cast<int32_t>(item.slotKey) != cache.slotKey) currentCamera->SetWorldMatrix(model.placement);
        Model& drawn = model.source != nullptr ? *model.source : model;
        DrawSubset(drawn.objects[item.object], item.subset, item.slotKey, item.object);
    }
}

void DrawSubset(SceneObject& object, uint32_t subset, uint32_t key, uint32_t index) {
    const SubsetMaterial& m = object.subsetMaterials[subset];
    if (keptOutOfPass(m)) return;

    if (static_cast<int32_t>(key) != cache.slotKey) {
        setWorldViewProjection();
        if (currentPass == kPassShadowMap || currentPass == kPassPointLight) setWorld();
    }
    switch (currentPass) {
        case kPassAmbient: ambientSubsetState(m); break;
        case kPassPointLight: pointLightSubsetState(m); break;
        case kPassGlowSource: bindTableLayer(0, m.layers[4].texture); break;
        case kPassAlphaObject: device->SetTexture(0, textureTable.textures[0]); break;
        default: break;
    }

    if (static_cast<int32_t>(key) != cache.slotKey || static_cast<int32_t>(index) != cache.object) {
        cache.slotKey = static_cast<int32_t>(key);
        cache.object = static_cast<int32_t>(index);
        if (currentPass == kPassPointLight) device->SetStreamSource(1, object.tangentBuffer, 0, kTangentStride);
        device->SetStreamSource(0, object.vertexBuffer, 0, kMeshVertexStride);
        device->SetIndices(object.indexBuffer);
    }

    const uint32_t first = subset == 0 ? 0 : object.subsetRanges[subset - 1].endTriangle;
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, object.vertexCount, 3 * first,
                                 object.subsetRanges[subset].endTriangle - first);
}
