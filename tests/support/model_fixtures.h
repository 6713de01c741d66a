#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "model_writer.h"
#include "scene/scene_object.h"

// Small meshes and models for tests, written with the archive writer and
// read back with the model section loader.

MeshVertex vertexAt(Vec3 position, float u = 0, float v = 0);

// A mesh of the given vertices and triangles, with one subset covering all
// of them (none when withSubset is false) and its vertex-triangle lists.
ObjectSpec meshSpec(const std::vector<MeshVertex>& vertices, const std::vector<uint16_t>& indices,
                    bool withSubset = true);
// Two triangles forming a unit square in the z = 0 plane, moved by offset.
ObjectSpec squareSpec(Vec3 offset = {0, 0, 0});
ObjectSpec groupSpec(const std::vector<uint32_t>& children);

// Finishes a mesh whose working vertices and indices are written for a
// rebuild of its normals and tangent frames: counts, the vertex-triangle
// lists, and tangents and face normals filled with values the rebuild must
// overwrite.
void prepareForFrameRebuild(SceneObject& mesh);

ControllerSpec controllerSpec(uint32_t type, const std::vector<uint32_t>& targets);

// Owns a model on the heap (models are large) and releases it at the end.
struct LoadedModel {
    LoadedModel();
    ~LoadedModel();
    Model& operator*() { return *model; }
    Model* operator->() { return model.get(); }
    std::unique_ptr<Model> model;
};

// Writes the model record and loads it; fills consumed with the bytes read.
bool loadModelSpec(const ModelSpec& spec, Model& model, uint32_t* consumed = nullptr, uint32_t* written = nullptr);
