#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/d3d9.h"
#include "scene/math3d.h"
#include "scene/mesh_records.h"

struct CurveNode;
class Controller;

constexpr uint32_t kModelObjectSlots = 50;
constexpr uint32_t kModelControllerSlots = 20;

// One object slot of a model: a mesh with its device buffers and CPU copies,
// or a group node that names child slots of the same model.
//
// A mesh keeps three copies of its vertices and tangent frames: the device
// buffers that are drawn, the rest copies as prepared at load, and the
// working copies that the controllers deform each frame (reset from the rest
// copies first, uploaded when `modified` is set).
struct SceneObject {
    SceneObject* parent;  // the group node listing this object as a child
    platform::IDirect3DVertexBuffer9* vertexBuffer;   // stream 0, vertexCount MeshVertex
    platform::IDirect3DVertexBuffer9* tangentBuffer;  // stream 1, vertexCount VertexTangents
    platform::IDirect3DIndexBuffer9* indexBuffer;     // triangleCount x 3 u16
    uint32_t triangleCount;
    uint32_t vertexCount;
    std::vector<MeshVertex> workingVertices;
    std::vector<MeshVertex> restVertices;
    std::vector<VertexTangents> workingTangents;
    std::vector<VertexTangents> restTangents;
    std::vector<uint16_t> indices;  // CPU copy of the index data
    uint32_t subsetCount;
    std::vector<SubsetRange> subsetRanges;
    std::vector<SubsetMaterial> subsetMaterials;
    uint8_t isGroup;
    uint32_t childCount;
    std::vector<uint32_t> childIndices;  // object slots of the children
    std::vector<SceneObject*> children;  // resolved from childIndices
    std::vector<VertexAnimRecord> pathRecords;   // one per vertex, or empty
    std::vector<VertexAnimRecord> latheRecords;  // one per vertex, or empty
    CurveNode* pathCurve;   // owned unless pathFromParent: then the parent's
    CurveNode* latheCurve;  // owned unless latheFromParent: then the parent's
    uint8_t pathFromParent;
    uint8_t latheFromParent;
    // The triangles using each vertex: those of vertex v are
    // vertexTriangleList[vertexTriangleStart[v] .. vertexTriangleStart[v + 1]).
    std::vector<uint32_t> vertexTriangleStart;  // vertexCount + 1 entries
    std::vector<uint32_t> vertexTriangleList;
    uint8_t modified;
    Vec3 centre;  // mean vertex position at load
    // Work space of the normal rebuild after a deformation: one face normal
    // per triangle, sized with the mesh so that frames allocate nothing.
    std::vector<Vec3> faceNormals;
};

// The 20-byte controller header of the archive as kept in memory: the third
// word becomes the controller, the fifth the local time of the frame.
struct ControllerEntry {
    uint32_t type;  // also the application order within a frame
    uint8_t channelA;
    uint8_t channelB;
    uint8_t unused[2];
    Controller* controller;
    uint32_t unusedWord;
    uint32_t localTime;
};

// The header as stored.
struct ControllerEntryFileRecord {
    uint32_t type;
    uint8_t channelA;
    uint8_t channelB;
    uint8_t unused[2];
    uint32_t controllerSlot;  // ignored
    uint32_t unusedWord;
    uint32_t localTimeSlot;   // ignored
};
static_assert(sizeof(ControllerEntryFileRecord) == 20);

// Up to 50 objects placed by one matrix, animated by up to 20 controllers.
struct Model {
    uint32_t objectCount;
    SceneObject objects[kModelObjectSlots];
    Model* source;      // when set, drawn with the source model's objects
    Matrix4 placement;  // model to world, row vectors, translation in row 4
    uint32_t controllerCount;
    ControllerEntry controllers[kModelControllerSlots];
};

void InitSceneObject(SceneObject& object);
// All slots empty, placement identity, no source, no controllers.
void InitModel(Model& model);
// Releases what the model owns (buffers, curves, controllers, arrays) and
// leaves it initialised. Only the object slots and controller entries below
// its counts may hold anything, as loading and copying leave them. The
// presentation never calls it; tools and tests do.
void ReleaseModel(Model& model);

inline bool HasWorkingArrays(const SceneObject& object) {
    return !object.isGroup && !object.workingVertices.empty();
}

// Subsets' vertex range: from the previous subset's end vertex (0 for the
// first) up to, not including, this one's.
inline uint32_t SubsetFirstVertex(const SceneObject& object, uint32_t k) {
    return k == 0 ? 0 : object.subsetRanges[k - 1].endVertex;
}

// The device buffers of a mesh and the CPU arrays of its size; false after
// showing the message of the buffer the device refused.
bool CreateMeshBuffers(SceneObject& object, uint32_t vertexCount, uint32_t triangleCount);
// Locks both whole buffers (flags 0).
void LockMeshBuffers(SceneObject& object, void** vertices, void** indices);
// Unlocks the index buffer, then the vertex buffer.
void UnlockMeshBuffers(SceneObject& object);
void AllocateSubsets(SceneObject& object, uint32_t count);
void MakeGroupNode(SceneObject& object, uint32_t childCount);

// Load-time preparation of a mesh whose vertex and index buffers are filled:
// centre, flat face normals, CPU copies of indices and vertices, tangent
// frames from texture set 2.
void PrepareMesh(SceneObject& object);
void ComputeCentre(SceneObject& object);
void ComputeFaceNormals(SceneObject& object);
// Tangent frames from positions and set-2 coordinates, triangle by triangle
// in index order; each triangle's frame goes to its three vertices, so the
// last triangle using a vertex wins. A component (X, Y or Z) whose texture
// mapping is degenerate in a triangle keeps the previous triangle's value
// (0 before the first); the frame is normalised after every triangle.
void BuildTangentFrames(const MeshVertex* vertices, const uint16_t* indices, uint32_t triangleCount,
                        VertexTangents* tangents);

// A mesh's centre; for a group node the sum (not the mean) of its
// children's reference points.
Vec3 ReferencePoint(const SceneObject& object);

// Children and parent pointers of every group node, then the curves of the
// per-vertex animation records, object by object in slot order.
void LinkGroupNodes(Model& model);
void BindAnimationCurves(SceneObject& object);

// Deep copies, used when a scene places a library model. False after a
// mesh buffer the device refused (its message shown): the copy then stops
// where it is, before the controllers are cloned, since they are built on
// the copied objects.
bool CopySceneObject(SceneObject& destination, const SceneObject& source);
bool CopyModel(Model& destination, const Model& source);

// The per-frame deformation cycle: working arrays = rest arrays, then (after
// the controllers) modified meshes' working arrays into their buffers.
void ResetDeformation(SceneObject& object);
void UploadDeformation(SceneObject& object);
void ResetModelDeformation(Model& model);
void UploadModelDeformation(Model& model);
