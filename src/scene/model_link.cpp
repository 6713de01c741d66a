// Linking, copying and the per-frame reset and upload of a model's objects.
#include <cstring>

#include "scene/controller.h"
#include "scene/curve.h"
#include "scene/scene_object.h"

// Turns child indices into pointers in both directions, then binds the curves. The children array
// must already have childCount entries. The pointers lead into model.objects, so the objects have
// to stay where they are afterwards.
void LinkGroupNodes(Model& model) {
    for (uint32_t i = 0; i < model.objectCount; ++i) {
        SceneObject& group = model.objects[i];
        if (!group.isGroup) continue;
        for (uint32_t j = 0; j < group.childCount; ++j) {
            SceneObject& child = model.objects[group.childIndices[j]];
            group.children[j] = &child;
            child.parent = &group;
        }
    }
    // Binding waits until every parent pointer is set, because an object may take its curve from
    // its parent, and the parent can stand later in the table than the child.
    for (uint32_t i = 0; i < model.objectCount; ++i) BindAnimationCurves(model.objects[i]);
}

namespace {

// Points every record of a set at the set's curve, and at its branch node
// when the record follows one.
void bindRecords(std::vector<VertexAnimRecord>& records, CurveNode* curve) {
    for (VertexAnimRecord& r : records) {
        r.curve = curve;
        // Without a curve the branch pointer is left as it was. A branch that is set takes
        // precedence over the root in EvaluationNode.
        if (r.useBranch && curve != nullptr) r.branch = curve->CurveAtIndex(static_cast<int32_t>(r.branchIndex));
    }
}

// The member pointer lets the lathe and path sets share this rule: an own curve is returned
// unchanged, an inherited one is read from the same field of the parent, and without a parent the
// result is null.
CurveNode* setCurve(CurveNode* own, uint8_t fromParent, CurveNode* SceneObject::*member, const SceneObject& object) {
    if (!fromParent) return own;
    return object.parent != nullptr ? object.parent->*member : nullptr;
}

}  // namespace

// A set without records is skipped and its curve pointer stays as it is. An object with its own
// curve can be bound again without change.
void BindAnimationCurves(SceneObject& object) {
    if (!object.latheRecords.empty()) {
        object.latheCurve = setCurve(object.latheCurve, object.latheFromParent, &SceneObject::latheCurve, object);
        bindRecords(object.latheRecords, object.latheCurve);
    }
    if (!object.pathRecords.empty()) {
        object.pathCurve = setCurve(object.pathCurve, object.pathFromParent, &SceneObject::pathCurve, object);
        bindRecords(object.pathRecords, object.pathCurve);
    }
}

namespace {

// One animation set of a copy: the from-parent byte, a deep copy of an own
// curve, and the records (rebound when the copy is linked).
void copyAnimationSet(CurveNode* sourceCurve, uint8_t sourceFromParent,
                      const std::vector<VertexAnimRecord>& sourceRecords, CurveNode*& curve, uint8_t& fromParent,
                      std::vector<VertexAnimRecord>& records) {
    // A source without a curve leaves the copy's curve, flag and records untouched.
    if (sourceCurve == nullptr) return;
    fromParent = sourceFromParent;
    // An inherited curve is not copied: it belongs to the source's parent, and linking fetches the
    // one of the copy's own parent. An own curve is duplicated so that moving keys in one model
    // doesn't move them in the other.
    if (!fromParent) {
        curve = NewCurve();
        curve->CopyCurve(*sourceCurve);
    }
    records = sourceRecords;
    // The copied pointers still lead to the source's tree, so they are cleared until bindRecords
    // sets new ones.
    for (VertexAnimRecord& r : records) r.curve = r.branch = nullptr;
}

template <typename Buffer>
void copyBufferContents(Buffer* destination, Buffer* source, size_t size) {
    // A lock with offset and size 0 covers the whole buffer, so size, in bytes, must not exceed
    // either of the two.
    void* to = nullptr;
    void* from = nullptr;
    destination->Lock(0, 0, &to, 0);
    source->Lock(0, 0, &from, platform::D3DLOCK_READONLY);
    std::memcpy(to, from, size);
    source->Unlock();
    destination->Unlock();
}

}  // namespace

// Copies one object without its links to others; parent, children and record curves are filled in
// by LinkGroupNodes. Returns false only when the buffers can't be created, and by then the
// animation sets have already been copied.
bool CopySceneObject(SceneObject& destination, const SceneObject& source) {
    copyAnimationSet(source.latheCurve, source.latheFromParent, source.latheRecords, destination.latheCurve,
                     destination.latheFromParent, destination.latheRecords);
    copyAnimationSet(source.pathCurve, source.pathFromParent, source.pathRecords, destination.pathCurve,
                     destination.pathFromParent, destination.pathRecords);
    if (source.vertexCount > 0 && source.triangleCount > 0) {
        if (!CreateMeshBuffers(destination, source.vertexCount, source.triangleCount)) return false;
        copyBufferContents(destination.vertexBuffer, source.vertexBuffer, source.vertexCount * sizeof(MeshVertex));
        copyBufferContents(destination.indexBuffer, source.indexBuffer, source.triangleCount * 3 * sizeof(uint16_t));
        copyBufferContents(destination.tangentBuffer, source.tangentBuffer,
                           source.vertexCount * sizeof(VertexTangents));
        destination.restVertices = source.restVertices;
        destination.restTangents = source.restTangents;
        destination.indices = source.indices;
        destination.centre = source.centre;
        destination.vertexTriangleStart = source.vertexTriangleStart;
        destination.vertexTriangleList = source.vertexTriangleList;
    }
    destination.isGroup = source.isGroup;
    destination.childCount = source.childCount;
    if (source.isGroup) {
        destination.childIndices = source.childIndices;
        // Null placeholders give the array its length. Copying the source's pointers would tie the
        // new group to the source model's objects.
        destination.children.assign(source.childCount, nullptr);
        return true;
    }
    destination.subsetCount = source.subsetCount;
    destination.subsetRanges = source.subsetRanges;
    destination.subsetMaterials = source.subsetMaterials;
    return true;
}

// The order matters: objects first, then links, then controllers, because a key controller's Build
// looks up its tree in the linked copy and reads the current keys from it. If an object fails, the
// function returns before linking, with objectCount already set.
bool CopyModel(Model& destination, const Model& source) {
    destination.objectCount = source.objectCount;
    for (uint32_t i = 0; i < source.objectCount; ++i)
        if (!CopySceneObject(destination.objects[i], source.objects[i])) return false;
    LinkGroupNodes(destination);
    destination.controllerCount = source.controllerCount;
    for (uint32_t i = 0; i < source.controllerCount; ++i) {
        // This also copies the pointer to the source's controller, which the clone replaces two
        // lines below.
        destination.controllers[i] = source.controllers[i];
        Controller* clone = source.controllers[i].controller->Clone();
        destination.controllers[i].controller = clone;
        clone->Build(destination);
    }
    return true;
}

// Starts the working arrays from the rest pose again, so deformations don't add up from one reset
// to the next. The flag is cleared even for objects without working arrays.
void ResetDeformation(SceneObject& object) {
    object.modified = 0;
    if (!HasWorkingArrays(object)) return;
    std::memcpy(object.workingVertices.data(), object.restVertices.data(), object.vertexCount * sizeof(MeshVertex));
    std::memcpy(object.workingTangents.data(), object.restTangents.data(),
                object.vertexCount * sizeof(VertexTangents));
}

// Objects that no deformation has marked since the last reset are skipped, which saves locking and
// copying both of their buffers.
void UploadDeformation(SceneObject& object) {
    if (!object.modified || !HasWorkingArrays(object)) return;
    void* memory = nullptr;
    object.vertexBuffer->Lock(0, 0, &memory, 0);
    std::memcpy(memory, object.workingVertices.data(), object.vertexCount * sizeof(MeshVertex));
    object.vertexBuffer->Unlock();
    object.tangentBuffer->Lock(0, 0, &memory, 0);
    std::memcpy(memory, object.workingTangents.data(), object.vertexCount * sizeof(VertexTangents));
    object.tangentBuffer->Unlock();
}

// Has to run before the deformations, since it clears the modified flag that they set and the
// upload tests.
void ResetModelDeformation(Model& model) {
    for (uint32_t i = 0; i < model.objectCount; ++i) ResetDeformation(model.objects[i]);
}

// Belongs after the last deformation: later changes to the working arrays reach the buffers only
// with another upload.
void UploadModelDeformation(Model& model) {
    for (uint32_t i = 0; i < model.objectCount; ++i) UploadDeformation(model.objects[i]);
}
