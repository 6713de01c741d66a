/*
 * Builds specs in memory and turns them into a Model by writing the record to a byte buffer and
 * loading it back, so no file is needed. It can also fill a SceneObject's derived arrays directly,
 * without that round trip.
 */
#include "model_fixtures.h"

#include "archive/model_section.h"

// Every texture coordinate set gets the same u and v, so a layer reads the same values whichever
// set it uses.
MeshVertex vertexAt(Vec3 position, float u, float v) {
    MeshVertex vertex{};
    vertex.position = position;
    vertex.diffuse = 0x80FFFFFFu;
    for (auto& set : vertex.uv) {
        set[0] = u;
        set[1] = v;
    }
    return vertex;
}

ObjectSpec meshSpec(const std::vector<MeshVertex>& vertices, const std::vector<uint16_t>& indices, bool withSubset) {
    ObjectSpec object;
    object.vertices = vertices;
    object.indices = indices;
    object.vertexTriangles = vertexTrianglesOf(indices, vertices.size());
    if (withSubset) {
        SubsetMaterial material{};
        material.colour = 0xFF102030u;
        material.lit = 1;
        for (TextureLayer& layer : material.layers) layer = TextureLayer{1, 1, 0, 0, 0, 0, 4, 2, 1, 1, 2, 1, 0};
        object.materials.push_back(material);
        // The range holds a triangle count and a vertex count: 6 indices over 4 vertices give {2,
        // 4}.
        object.ranges.push_back(
            SubsetRange{static_cast<uint32_t>(indices.size() / 3), static_cast<uint32_t>(vertices.size())});
    }
    return object;
}

// The corners run around the square and the diagonal from corner 0 to corner 2 splits it. Texture
// coordinates equal each corner's x and y before the move.
ObjectSpec squareSpec(Vec3 o) {
    return meshSpec({vertexAt(o + Vec3{0, 0, 0}, 0, 0), vertexAt(o + Vec3{1, 0, 0}, 1, 0),
                     vertexAt(o + Vec3{1, 1, 0}, 1, 1), vertexAt(o + Vec3{0, 1, 0}, 0, 1)},
                    {0, 1, 2, 0, 2, 3});
}

ObjectSpec groupSpec(const std::vector<uint32_t>& children) {
    ObjectSpec group;
    group.isGroup = true;
    group.children = children;
    return group;
}

ControllerSpec controllerSpec(uint32_t type, const std::vector<uint32_t>& targets) {
    ControllerSpec controller;
    controller.header.type = type;
    controller.header.channelA = 1;
    controller.header.channelB = 2;
    controller.targets = targets;
    return controller;
}

LoadedModel::LoadedModel() : model(std::make_unique<Model>()) { InitModel(*model); }
// The body runs before the unique_ptr member is destroyed, so ReleaseModel still gets a live
// Model.
LoadedModel::~LoadedModel() { ReleaseModel(*model); }

// Both counts are filled in even when loading fails. Equal values mean the cursor ended exactly at
// the end of the record.
bool loadModelSpec(const ModelSpec& spec, Model& model, uint32_t* consumed, uint32_t* written) {
    ByteWriter out;
    writeModel(out, spec);
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    const bool loaded = LoadModel(cursor, model);
    if (consumed != nullptr) *consumed = cursor.position;
    if (written != nullptr) *written = static_cast<uint32_t>(out.size());
    return loaded;
}

void prepareForFrameRebuild(SceneObject& mesh) {
    mesh.vertexCount = static_cast<uint32_t>(mesh.workingVertices.size());
    mesh.triangleCount = static_cast<uint32_t>(mesh.indices.size() / 3);
    // Start offsets hold one entry more than there are vertices: lists of lengths 2, 1, 2, 1 give
    // 0, 2, 3, 5, 6. The triangle list is appended to, so it must be empty on entry.
    mesh.vertexTriangleStart = {0};
    for (const std::vector<uint32_t>& triangles : vertexTrianglesOf(mesh.indices, mesh.vertexCount)) {
        mesh.vertexTriangleList.insert(mesh.vertexTriangleList.end(), triangles.begin(), triangles.end());
        mesh.vertexTriangleStart.push_back(static_cast<uint32_t>(mesh.vertexTriangleList.size()));
    }
    mesh.workingTangents.assign(mesh.vertexCount, VertexTangents{{9, 9, 9}, {9, 9, 9}});
    mesh.faceNormals.assign(mesh.triangleCount, Vec3{0, 0, 0});
}
