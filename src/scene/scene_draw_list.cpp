// The walk over a scene's draw list that every pass shares, with its state
// cache: textures, pixel shaders, alpha arguments, world matrix constants,
// stream sources and indices are set only when they differ from what the
// same pass set last.
#include "render/device.h"
#include "render/layer_table.h"
#include "render/shader_set.h"
#include "render/texture_tables.h"
#include "scene/scene.h"
#include "scene/scene_drawing.h"
#include "video/video_clips.h"

using namespace platform;

namespace {

constexpr int32_t kNone = -1;
constexpr DWORD kStageCount = 5;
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
    // ambient pass's c4, so an unlit first subset gets white and not the
    // ambient colour the pass set-up left there.
    int32_t lit = kNone;
};
StateCache cache;

void forgetObject() {
    cache.slotKey = kNone;
    cache.object = kNone;
}

void forgetEverything() { cache = StateCache{}; }

void setStage(DWORD stage, D3DTEXTUREOP colourOp, D3DTEXTUREOP alphaOp) {
    device->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
}

void disableStages(DWORD first) {
    for (DWORD stage = first; stage < kStageCount; ++stage) setStage(stage, D3DTOP_DISABLE, D3DTOP_DISABLE);
}

void additiveBlending() {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

void setWorldViewProjection() {
    device->SetVertexShaderConstantF(0, &currentCamera->worldViewProjectionT.m[0][0], 4);
}
// The camera keeps world transposed after UpdateShaderMatrices, so its first
// three rows are the columns `mW` takes.
void setWorld() { device->SetVertexShaderConstantF(4, &currentCamera->world.m[0][0], 3); }

void applyPassPreset() {
    switch (currentPass) {
        case kPassDepth:
            forgetObject();
            cache.video[0] = cache.video[1] = 0;
            disableStages(0);
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            break;
        case kPassAmbient:
            forgetEverything();
            additiveBlending();
            disableStages(2);
            setStage(0, D3DTOP_MODULATE, D3DTOP_SELECTARG1);
            setStage(1, D3DTOP_MODULATE, D3DTOP_SELECTARG1);
            break;
        case kPassShadowMap:
            setWorldViewProjection();
            setWorld();
            forgetEverything();
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            disableStages(0);
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            break;
        case kPassPointLight:
            device->SetTexture(4, shadowTexture);
            forgetEverything();
            additiveBlending();
            for (DWORD stage = 0; stage < 4; ++stage) setStage(stage, D3DTOP_MODULATE, D3DTOP_MODULATE);
            device->SetTextureStageState(4, D3DTSS_COLOROP, D3DTOP_MODULATE);
            break;
        case kPassGlowSource:
            setWorldViewProjection();
            forgetEverything();
            additiveBlending();
            disableStages(1);
            setStage(0, D3DTOP_MODULATE, D3DTOP_DISABLE);
            break;
        case kPassAlphaObject:
            // The image effects between the lighting passes and this one bind
            // their own streams and constants: forget the object as well, so
            // that the first subset sets its world matrix, streams and indices.
            forgetEverything();
            disableStages(1);
            setStage(0, D3DTOP_MODULATE, D3DTOP_DISABLE);
            additiveBlending();
            break;
        default:
            break;
    }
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

bool setVariant(int variant) {
    if (cache.variant == variant) return false;
    cache.variant = variant;
    return true;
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
        device->SetVertexShaderConstantF(4, m.lit ? &currentLight->Ambient.r : kWhite, 1);
    }
    const float transparent[4] = {m.transparent ? 1.0f : 0.0f, 0, 0, 0};
    device->SetPixelShaderConstantF(0, transparent, 1);
    const int variant = pixelShaderVariant(m.layers[1].colourOp);
    if (setVariant(variant)) device->SetPixelShader(ambientLightPS[variant]);
    bindDiffuseLayers(m);
}

void pointLightSubsetState(const SubsetMaterial& m) {
    const int variant = pixelShaderVariant(m.layers[1].colourOp);
    if (setVariant(variant))
        device->SetPixelShader(layerTable[currentLayer].shadowsOn ? pointLightShadowPS[variant] : pointLightPS[variant]);
    bindDiffuseLayers(m);
    bindTableLayer(2, m.layers[2].texture);
    bindTableLayer(3, m.layers[3].texture);
}

}  // namespace

void DrawSceneItems(Scene& scene) {
    applyPassPreset();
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
