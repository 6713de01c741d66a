#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "byte_writer.h"
#include "scene/controller.h"
#include "scene/mesh_records.h"
#include "scene/scene_object.h"

// Descriptions of models as the model section stores them, and their
// writers. Field for field the mirror of the model section loader.

struct CurveKeySpec {
    float x, y, z;
    float tension, continuity, bias;
    float time;
};

struct CurveSpec {
    // Declared, so that clang makes it where the branches' pairs are complete.
    CurveSpec() = default;
    uint32_t axisType = 1;
    uint8_t sharesFirstKey = 0;  // 1 for branch curves; then keys[0] is written but not used
    uint32_t mode = 0;           // 2 = framed
    std::vector<CurveKeySpec> keys;
    std::vector<std::pair<uint32_t, CurveSpec>> children;  // {parent key index, branch}
    std::shared_ptr<CurveSpec> side;
    std::shared_ptr<CurveSpec> up;
};

// A path or a lathe set of an object.
struct AnimationSetSpec {
    bool present = false;
    uint8_t fromParent = 0;
    std::vector<VertexAnimFileRecord> records;  // one per vertex of a mesh; none for a group
    CurveSpec curve;                            // written unless fromParent
};

struct ObjectSpec {
    bool isGroup = false;
    // Mesh part.
    std::vector<uint16_t> indices;  // three per triangle
    std::vector<MeshVertex> vertices;
    std::vector<SubsetMaterial> materials;
    std::vector<SubsetRange> ranges;
    std::vector<std::vector<uint32_t>> vertexTriangles;  // per vertex
    // Animation part.
    AnimationSetSpec path;
    AnimationSetSpec lathe;
    // Group node.
    std::vector<uint32_t> children;
};

struct ControllerKeySpec {
    ControllerKeyRecord record{};
    std::vector<float> x, y, z;  // written only for types 0 and 1
};

// A key of controller types 2 to 5: the duration and values[0..2] as floats.
ControllerKeySpec vectorKey(uint32_t duration, Vec3 value);

struct ControllerSpec {
    ControllerEntryFileRecord header{};  // header.type picks the class
    std::vector<ControllerKeySpec> keys;
    std::vector<uint32_t> targets;
};

struct ModelSpec {
    std::vector<ObjectSpec> objects;
    std::vector<ControllerSpec> controllers;
};

// Two triangles for each cell of a grid of columns x rows vertices numbered
// row by row: (i, i + columns, i + 1) and (i + 1, i + columns, i + columns + 1).
std::vector<uint16_t> gridTriangles(uint32_t columns, uint32_t rows);

// The triangles that use each vertex, in triangle order.
std::vector<std::vector<uint32_t>> vertexTrianglesOf(const std::vector<uint16_t>& indices, size_t vertexCount);

void writeCurve(ByteWriter& out, const CurveSpec& curve);
void writeObject(ByteWriter& out, const ObjectSpec& object);
void writeController(ByteWriter& out, const ControllerSpec& controller);
void writeModel(ByteWriter& out, const ModelSpec& model);
// The section: the model count, then the models.
void writeModelSection(ByteWriter& out, const std::vector<ModelSpec>& models);
