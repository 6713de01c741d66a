#pragma once
#include <cstdint>

#include "scene/scene_object.h"

// Colour and texture-coordinate changes of a mesh, subset by subset. The
// material values persist; the vertex changes go to the working vertices.

// SetSubsetColour for every subset.
void SetObjectColour(SceneObject& object, uint32_t colour);
// The subset's material colour, and the diffuse colour of every working
// vertex in its vertex range.
void SetSubsetColour(SceneObject& object, uint32_t colour, uint32_t k);

// Texture layer `layer` (0..4, the same-numbered coordinate set) of every
// subset goes from the old to the new scale and offset; a new scale of 0 is
// taken as 1.
struct LayerMapping {
    float oldScaleU, oldScaleV, newScaleU, newScaleV;
    float oldOffsetU, oldOffsetV, newOffsetU, newOffsetV;
};
void RemapTextureLayer(SceneObject& object, uint32_t layer, const LayerMapping& mapping);
void RemapSubsetLayer(SceneObject& object, uint32_t layer, const LayerMapping& mapping, uint32_t k);
