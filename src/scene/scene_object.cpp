/*
 * Sets up, sizes and tears down the object slots of a model. A slot starts from InitSceneObject,
 * becomes a mesh through CreateMeshBuffers and AllocateSubsets or a parent of other slots through
 * MakeGroupNode, and goes back to its initial state through ReleaseModel. Device buffers and
 * curves are raw pointers, so the initial nulls are what let a release run on a slot that was only
 * partly built. InitModel must therefore come before any of the others.
 */
#include "scene/scene_object.h"

#include "platform/message_box.h"
#include "render/device.h"
#include "scene/controller.h"
#include "scene/curve.h"

// Overwrites the pointers without releasing what they refer to, so a slot that owns buffers or
// curves has to go through releaseSceneObject instead.
void InitSceneObject(SceneObject& object) { object = SceneObject{}; }

void InitModel(Model& model) {
    model.objectCount = 0;
    for (SceneObject& object : model.objects) InitSceneObject(object);
    model.source = nullptr;
    model.placement = identityMatrix();
    model.controllerCount = 0;
    for (ControllerEntry& entry : model.controllers) entry = ControllerEntry{};
}

namespace {

template <typename Resource>
void releaseResource(Resource*& resource) {
    if (resource != nullptr) resource->Release();
    resource = nullptr;
}

void releaseSceneObject(SceneObject& object) {
    releaseResource(object.vertexBuffer);
    releaseResource(object.tangentBuffer);
    releaseResource(object.indexBuffer);
    // A curve taken from the parent is deleted with the parent's slot; deleting it here too would
    // free it twice. The flags have to be read before InitSceneObject clears them.
    if (!object.pathFromParent) DeleteCurve(object.pathCurve);
    if (!object.latheFromParent) DeleteCurve(object.latheCurve);
    InitSceneObject(object);
}

}  // namespace

// Object slots from objectCount on and controller entries from
// controllerCount on are never written: loading sets each count before it
// fills the slots, a copy takes its source's counts. They are still as
// InitModel left them, so only the used ones are released and reset (a
// scene's 51 models of 50 slots each would otherwise cost thousands of
// resets, however little they hold).
void ReleaseModel(Model& model) {
    for (uint32_t i = 0; i < model.controllerCount; ++i) {
        Controller* controller = model.controllers[i].controller;
        if (controller != nullptr) {
            controller->Release();
            delete controller;
        }
        model.controllers[i] = ControllerEntry{};
    }
    model.controllerCount = 0;
    // Slot order does not matter: a child that borrows a curve tests its own flag and does not
    // follow the pointer, even when the parent's slot went first.
    for (uint32_t i = 0; i < model.objectCount; ++i) releaseSceneObject(model.objects[i]);
    model.objectCount = 0;
    model.source = nullptr;
    model.placement = identityMatrix();
}

// Counts and arrays are set only once all three buffers exist. After a failure the buffers already
// made stay in the slot, and ReleaseModel frees them if the slot lies below objectCount.
bool CreateMeshBuffers(SceneObject& object, uint32_t vertexCount, uint32_t triangleCount) {
    using namespace platform;
    if (FAILED(device->CreateVertexBuffer(vertexCount * sizeof(MeshVertex), 0, kMeshVertexFvf, D3DPOOL_MANAGED,
                                          &object.vertexBuffer))) {
        object.vertexBuffer = nullptr;
        MessageBox("fucking error when creating vertex buffer", "ERROR");
        return false;
    }
    // Three 16-bit indices per triangle: 12 triangles take 12 x 3 x 2 = 72 bytes. Such an index
    // cannot reach past vertex 65535.
    if (FAILED(device->CreateIndexBuffer(triangleCount * 3 * sizeof(uint16_t), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &object.indexBuffer))) {
        object.indexBuffer = nullptr;
        MessageBox("fucking error when creating index buffer", "ERROR");
        return false;
    }
    if (FAILED(device->CreateVertexBuffer(vertexCount * sizeof(VertexTangents), 0, 0, D3DPOOL_MANAGED,
                                          &object.tangentBuffer))) {
        object.tangentBuffer = nullptr;
        MessageBox("fucking error when creating aditional Data buffer", "ERROR");
        return false;
    }
    object.triangleCount = triangleCount;
    object.vertexCount = vertexCount;
    object.workingVertices.assign(vertexCount, MeshVertex{});
    object.restVertices.assign(vertexCount, MeshVertex{});
    object.workingTangents.assign(vertexCount, VertexTangents{});
    object.restTangents.assign(vertexCount, VertexTangents{});
    object.faceNormals.assign(triangleCount, Vec3{0, 0, 0});
    // The extra entry gives the last vertex an end as well: 4 vertices need 5 starts. All zeros
    // with an empty list mean that no vertex has triangles yet.
    object.vertexTriangleStart.assign(vertexCount + 1, 0);
    object.vertexTriangleList.clear();
    return true;
}

void LockMeshBuffers(SceneObject& object, void** vertices, void** indices) {
    object.vertexBuffer->Lock(0, 0, vertices, 0);
    object.indexBuffer->Lock(0, 0, indices, 0);
}

void UnlockMeshBuffers(SceneObject& object) {
    object.indexBuffer->Unlock();
    object.vertexBuffer->Unlock();
}

void AllocateSubsets(SceneObject& object, uint32_t count) {
    object.subsetCount = count;
    object.subsetRanges.assign(count, SubsetRange{});
    object.subsetMaterials.assign(count, SubsetMaterial{});
}

void MakeGroupNode(SceneObject& object, uint32_t childCount) {
    object.isGroup = 1;
    object.childCount = childCount;
    // Slot 0 is a valid child, so these zeros do not mark missing children; the real slot numbers
    // must be in place before LinkGroupNodes resolves them.
    object.childIndices.assign(childCount, 0);
    object.children.assign(childCount, nullptr);
}
