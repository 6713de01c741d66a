/*
 * Changes a mesh's colour or texture coordinates in both its materials and its working vertices,
 * with the whole-object functions looping over the single-subset ones. A vertex change also sets
 * `modified`, without which the upload would leave the device buffers as they were.
 */
#include "scene/surface_attributes.h"

void SetObjectColour(SceneObject& object, uint32_t colour) {
    for (uint32_t k = 0; k < object.subsetCount; ++k) SetSubsetColour(object, colour, k);
}

void SetSubsetColour(SceneObject& object, uint32_t colour, uint32_t k) {
    object.subsetMaterials[k].colour = colour;
    if (object.workingVertices.empty()) return;
    object.modified = 1;
    for (uint32_t v = SubsetFirstVertex(object, k); v < object.subsetRanges[k].endVertex; ++v)
        object.workingVertices[v].diffuse = colour;
}

void RemapTextureLayer(SceneObject& object, uint32_t layer, const LayerMapping& mapping) {
    for (uint32_t k = 0; k < object.subsetCount; ++k) RemapSubsetLayer(object, layer, mapping, k);
}

void RemapSubsetLayer(SceneObject& object, uint32_t layer, const LayerMapping& mapping, uint32_t k) {
    if (object.subsetMaterials.empty() || layer >= kTextureLayerCount) return;
    const float newScaleU = mapping.newScaleU == 0.0f ? 1.0f : mapping.newScaleU;
    const float newScaleV = mapping.newScaleV == 0.0f ? 1.0f : mapping.newScaleV;
    // Coordinates are scaled about the old offset, then moved to the new one. With old scale 2 and
    // offset 0.5, new scale 4 and offset 0, ku is 2 and a u of 1.5 becomes 0 + 2 x (1.5 - 0.5) =
    // 2.
    const float ku = newScaleU / mapping.oldScaleU;
    const float kv = newScaleV / mapping.oldScaleV;
    TextureLayer& stored = object.subsetMaterials[k].layers[layer];
    stored.uScale = newScaleU;
    stored.vScale = newScaleV;
    stored.uOffset = mapping.newOffsetU;
    stored.vOffset = mapping.newOffsetV;
    if (object.workingVertices.empty()) return;
    object.modified = 1;
    for (uint32_t v = SubsetFirstVertex(object, k); v < object.subsetRanges[k].endVertex; ++v) {
        float* uv = object.workingVertices[v].uv[layer];
        uv[0] = mapping.newOffsetU + ku * (uv[0] - mapping.oldOffsetU);
        uv[1] = mapping.newOffsetV + kv * (uv[1] - mapping.oldOffsetV);
    }
}
