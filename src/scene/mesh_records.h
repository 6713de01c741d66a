#pragma once
#include <cstdint>

#include "scene/math3d.h"

// Per-vertex and per-subset records of meshes. Each is both the archive's
// layout and the memory layout (vertex streams, subset tables), except where
// a record holds run-time pointers: those have a separate file form.

// Vertex stream 0, flexible vertex format 0x752 (position, normal, diffuse,
// seven two-dimensional texture coordinate sets).
struct MeshVertex {
    Vec3 position;
    Vec3 normal;      // replaced at load by face normals
    uint32_t diffuse; // A8R8G8B8; bytes in memory: blue, green, red, alpha
    float uv[7][2];   // set 2 gives the tangent frames; sets 0..4 follow the texture layers
};
static_assert(sizeof(MeshVertex) == 84);
constexpr uint32_t kMeshVertexFvf = 0x752;

// Vertex stream 1: the tangent frame of a vertex.
struct VertexTangents {
    Vec3 tangent;
    Vec3 binormal;
};
static_assert(sizeof(VertexTangents) == 24);

// Cumulative counts: subset k covers triangles from the previous subset's
// endTriangle (0 for k = 0) up to its own, and likewise vertices.
struct SubsetRange {
    uint32_t endTriangle;
    uint32_t endVertex;
};
static_assert(sizeof(SubsetRange) == 8);

// One texture stage in fixed-function terms. The scale and offset are what
// the texture-coordinate controllers animate; drawing does not read them.
struct TextureLayer {
    float uScale;
    float vScale;
    float uOffset;
    float vOffset;
    uint32_t texture;  // TextureTable slot, or a video clip number when isVideo is set
    uint32_t flag;     // not read in drawing
    uint32_t colourOp;
    uint32_t colourArg1;
    uint32_t colourArg2;
    uint32_t alphaOp;
    uint32_t alphaArg1;
    uint32_t alphaArg2;
    uint32_t isVideo;
};
static_assert(sizeof(TextureLayer) == 52);

constexpr uint32_t kTextureLayerCount = 5;

// What a subset is: a surface, or the marker of a light source object.
enum SubsetKind : uint32_t { kSubsetSurface = 0, kSubsetPointLight = 2, kSubsetAmbientLight = 3 };

struct SubsetMaterial {
    uint32_t colour;  // A8R8G8B8
    uint32_t srcBlend;
    uint32_t destBlend;
    uint8_t transparent;
    uint8_t lit;
    uint8_t reserved0;
    uint8_t noShadow;
    uint32_t reserved1;
    TextureLayer layers[kTextureLayerCount];
    uint32_t kind;  // SubsetKind
};
static_assert(sizeof(SubsetMaterial) == 284);

struct CurveNode;

// How one vertex is bound to a curve tree (path or lathe set), as stored in
// the archive: 64 bytes whose two slot words are run-time pointers in the
// original layout and carry no meaning in a file.
struct VertexAnimFileRecord {
    float param;
    float cosTerm;
    float sinTerm;
    Vec3 offset;
    Vec3 reference;
    uint32_t curveSlot;   // ignored
    uint32_t branchSlot;  // ignored
    Vec3 pivot;
    uint32_t branchIndex;
    uint8_t useBranch;
    uint8_t unused[3];
};
static_assert(sizeof(VertexAnimFileRecord) == 64);

// The same binding in memory, with the curves resolved when the model is
// linked. param exactly -1.0 in the lathe set marks a vertex that is not bound.
struct VertexAnimRecord {
    float param;
    float cosTerm;  // lathe: cos(angle); path: 1 - cos(angle)
    float sinTerm;
    Vec3 offset;    // framed path: x is the radius
    Vec3 reference;
    Vec3 pivot;
    uint32_t branchIndex;
    uint8_t useBranch;
    CurveNode* curve;   // root of the set's tree
    CurveNode* branch;  // the node at branchIndex when useBranch is set, else null
};

// A record evaluates on its branch when it has one, else on the root.
inline CurveNode* EvaluationNode(const VertexAnimRecord& r) { return r.branch != nullptr ? r.branch : r.curve; }
