// The lights of a scene come from marker subsets of its models' objects: a
// kind 3 subset makes the ambient light (the first one only), each kind 2
// subset a point light. Own model first, then the placement slots in order.
#include "scene/deform.h"
#include "scene/scene.h"

namespace {

// Visits every object of the own model, then of the used placement slots,
// in slot order, with the model it belongs to.
template <typename SceneType, typename Visit>
void forEachSceneObject(SceneType& scene, Visit visit) {
    auto visitModel = [&](auto& model) {
        for (uint32_t i = 0; i < model.objectCount; ++i) visit(model, model.objects[i]);
    };
    visitModel(scene.own);
    for (uint32_t i = 0; i < scene.placedCount; ++i) visitModel(scene.placed[i]);
}

const SubsetMaterial* firstSubsetOfKind(const SceneObject& object, uint32_t kind) {
    for (const SubsetMaterial& material : object.subsetMaterials)
        if (material.kind == kind) return &material;
    return nullptr;
}

float channelOf(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }

platform::D3DCOLORVALUE rgbOf(uint32_t colour, float alpha) {
    return {channelOf(colour, 16), channelOf(colour, 8), channelOf(colour, 0), alpha};
}

}  // namespace

uint32_t CountSceneLights(const Scene& scene) {
    uint32_t count = 0;
    bool ambient = false;
    forEachSceneObject(scene, [&](const Model&, const SceneObject& object) {
        for (const SubsetMaterial& material : object.subsetMaterials) {
            if (material.kind == kSubsetPointLight) ++count;
            if (material.kind == kSubsetAmbientLight) ambient = true;
        }
    });
    return count + (ambient ? 1 : 0);
}

void BuildLightList(Scene& scene) {
    scene.lightCount = 0;
    bool ambientFound = false;
    forEachSceneObject(scene, [&](Model& model, SceneObject& object) {
        if (ambientFound) return;
        const SubsetMaterial* material = firstSubsetOfKind(object, kSubsetAmbientLight);
        if (material == nullptr) return;
        SceneLight& entry = scene.lights[scene.lightCount++];
        entry = SceneLight{1, {}, &model, &object};
        entry.light.Ambient = rgbOf(material->colour, 1.0f);
        ambientFound = true;
    });
    forEachSceneObject(scene, [&](Model& model, SceneObject& object) {
        for (const SubsetMaterial& material : object.subsetMaterials) {
            if (material.kind != kSubsetPointLight || scene.lightCount == kSceneLights) continue;
            SceneLight& entry = scene.lights[scene.lightCount++];
            entry = SceneLight{0, {}, &model, &object};
            entry.light.Type = platform::D3DLIGHT_POINT;
            entry.light.Diffuse = rgbOf(material.colour, 1.0f);
            entry.light.Range = 10.0f;
            entry.light.Attenuation1 = 0.1f;
        }
    });
    ResetModelDeformation(scene.own);
}

void UpdateSceneLight(SceneLight& entry) {
    const Vec3 p = Centroid(*entry.object);
    const Matrix4& m = entry.model->placement;
    entry.light.Position = {p.x * m.m[0][0] + m.m[3][0], p.y * m.m[1][1] + m.m[3][1], p.z * m.m[2][2] + m.m[3][2]};
    // Group nodes carry no vertices of their own: their colour and range stay.
    if (entry.object->workingVertices.empty()) return;
    const uint32_t colour = entry.object->workingVertices[0].diffuse;
    entry.light.Range = channelOf(colour, 24) * 20.0f;
    platform::D3DCOLORVALUE& target = entry.isAmbient ? entry.light.Ambient : entry.light.Diffuse;
    target = rgbOf(colour, target.a);
}
