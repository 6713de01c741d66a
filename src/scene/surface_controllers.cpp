// The colour and texture-coordinate controllers.
#include <algorithm>
#include <bit>

#include "scene/colour_byte.h"
#include "scene/controller_classes.h"
#include "scene/scene_object.h"
#include "scene/surface_attributes.h"

namespace {

// The slot number is tested first, so that a number out of range never indexes the objects.
bool isMeshWithVertices(const Model& model, uint32_t slot) {
    return slot < model.objectCount && !model.objects[slot].isGroup && !model.objects[slot].workingVertices.empty();
}

}  // namespace

// Build reads targets[0] and Apply reads the first vertex of each target without testing, so both
// rely on this having returned null.
const char* ColourController::CheckTargets(const Model& model) const {
    if (targets.empty()) return "a colour controller without targets";
    for (uint32_t target : targets)
        if (!isMeshWithVertices(model, target)) return "a colour controller whose target is not a mesh";
    return nullptr;
}

void ColourController::Build(Model& model) {
    const SceneObject& target = model.objects[targets[0]];
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF804020 gives the key
    // 128, 64, 32 at time 0. A target without subsets starts from white.
    const uint32_t c = target.subsetMaterials.empty() ? 0xFFFFFFFFu : target.subsetMaterials[0].colour;
    curve->AddKey(static_cast<float>((c >> 16) & 255), static_cast<float>((c >> 8) & 255), static_cast<float>(c & 255),
                  0, 0, 0, 0);
    // values[0] holds red, green, blue in its low three bytes; the fourth is not part of the colour.
    for (uint32_t g = 1; g <= records.size(); ++g) {
        // Red is the low byte here, the reverse of the material colour: 0x00204080 also gives 128,
        // 64, 32.
        const uint32_t word = records[g - 1].values[0];
        curve->AddKey(static_cast<float>(word & 255), static_cast<float>((word >> 8) & 255),
                      static_cast<float>((word >> 16) & 255), 0, 0, 0, KeyTime(*this, g));
    }
}

Controller* ColourController::Clone() const { return CloneWithRecords(*this); }

void ColourController::Apply(uint32_t time, Model& model) {
    const Vec3 v = valueAt(time);
    const uint32_t rgb = colourByte(v.x) << 16 | colourByte(v.y) << 8 | colourByte(v.z);
    for (uint32_t target : targets) {
        SceneObject& object = model.objects[target];
        // The curve carries no alpha, so the first vertex's top byte is kept and spread over the
        // whole object, including its materials.
        const uint32_t alpha = object.workingVertices[0].diffuse & 0xFF000000u;
        SetObjectColour(object, alpha | rgb);
    }
}

UvController::UvController() {
    for (CurveNode& layerCurve : layerCurves) layerCurve.InitCurve();
}

// The curves live inside the controller: Release leaves them, the end of
// the controller frees their keys.
UvController::~UvController() {
    for (CurveNode& layerCurve : layerCurves) layerCurve.ClearCurve();
}

const char* UvController::CheckTargets(const Model& model) const {
    if (targets.empty()) return "a texture coordinate controller without targets";
    // Only the first target is examined because Build takes the rest mapping from it alone. Later
    // targets without subsets are harmless, as RemapTextureLayer then has nothing to loop over.
    const SceneObject& target = model.objects[targets[0]];
    if (target.isGroup || target.subsetMaterials.empty())
        return "a texture coordinate controller whose first target has no subsets";
    return nullptr;
}

// The first subset of the first target supplies the rest mapping used for all targets and subsets.
// This has to run before the first Apply, which overwrites the material's scale and offset.
void UvController::Build(Model& model) {
    const SubsetMaterial& material = model.objects[targets[0]].subsetMaterials[0];
    for (uint32_t i = 0; i < kTextureLayerCount; ++i) {
        const TextureLayer& layer = material.layers[i];
        restScaleU[i] = layer.uScale;
        restScaleV[i] = layer.vScale;
        restOffsetU[i] = layer.uOffset;
        restOffsetV[i] = layer.vOffset;
        // Build serves both derived controllers: the animated pair becomes the key at time 0,
        // while Apply holds the other pair at its rest values.
        if (animatesScale())
            layerCurves[i].AddKey(layer.uScale, layer.vScale, 0, 0, 0, 0, 0);
        else
            layerCurves[i].AddKey(layer.uOffset, layer.vOffset, 0, 0, 0, 0, 0);
    }
    for (uint32_t g = 1; g <= records.size(); ++g) {
        const uint32_t* values = records[g - 1].values;
        const float time = KeyTime(*this, g);
        // The words are float bits, reinterpreted and not converted. U values come first, then V
        // values from word 5 on: layer 2 takes values[2] and values[7].
        for (uint32_t i = 0; i < kTextureLayerCount; ++i)
            layerCurves[i].AddKey(std::bit_cast<float>(values[i]), std::bit_cast<float>(values[5 + i]), 0, 0, 0, 0,
                                  time);
    }
}

Controller* UvScaleController::Clone() const { return CloneWithRecords(*this); }
Controller* UvOffsetController::Clone() const { return CloneWithRecords(*this); }

void UvScaleController::Apply(uint32_t time, Model& model) {
    for (uint32_t i = 0; i < kTextureLayerCount; ++i) {
        const CurveNode& c = layerCurves[i];
        const float u = c.EvaluateChannel(time, c.keysX);
        const float v = c.EvaluateChannel(time, c.keysY);
        // The old side is the rest mapping because the working vertices are reset to their rest
        // copies before the controllers run. With rest scale 2 and a curve value of 3, coordinates
        // stretch by 1.5 about the rest offset.
        const LayerMapping mapping{restScaleU[i],  restScaleV[i],  u, v, restOffsetU[i],
                                   restOffsetV[i], restOffsetU[i], restOffsetV[i]};
        for (uint32_t target : targets) RemapTextureLayer(model.objects[target], i, mapping);
    }
}

void UvOffsetController::Apply(uint32_t time, Model& model) {
    for (uint32_t i = 0; i < kTextureLayerCount; ++i) {
        const CurveNode& c = layerCurves[i];
        const float u = c.EvaluateChannel(time, c.keysX);
        const float v = c.EvaluateChannel(time, c.keysY);
        // Equal, nonzero old and new scales give a factor of 1, leaving a pure shift: rest offset
        // 0.25 and a curve value of 0.75 add 0.5 to each coordinate.
        const LayerMapping mapping{restScaleU[i],  restScaleV[i],  restScaleU[i], restScaleV[i], restOffsetU[i],
                                   restOffsetV[i], u,              v};
        for (uint32_t target : targets) RemapTextureLayer(model.objects[target], i, mapping);
    }
}
