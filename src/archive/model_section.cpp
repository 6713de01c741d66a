// The model section: meshes, group nodes, per-vertex bindings, curve trees
// and controllers. Counts come from outside data: they are checked against
// the fixed tables and against the bytes left before anything is allocated
// or written, and the indices that name vertices, triangles, objects and
// curve nodes must name ones that exist.
#include "archive/model_section.h"

#include <string>
#include <vector>

#include "archive/section_checks.h"
#include "archive/sections.h"
#include "platform/message_box.h"
#include "scene/controller.h"
#include "scene/curve.h"

namespace {

// Past the end of the data this gives 0, so every optional part announced by a flag byte then
// counts as absent.
uint8_t readU8(DataCursor& cursor) {
    uint8_t value = 0;
    ReadU8(cursor, value);
    return value;
}

// Triangle list and vertex count of a mesh just read into its buffers.
bool checkIndices(const uint16_t* indices, uint32_t triangleCount, uint32_t vertexCount, const char* sectionName) {
    // The product cannot wrap: readMeshPart has already checked that 6 bytes per triangle fit in
    // the data left.
    for (uint32_t i = 0; i < 3 * triangleCount; ++i)
        if (indices[i] >= vertexCount)
            return RejectSection(sectionName, "vertex index " + std::to_string(indices[i]) + " of a mesh with " +
                                           std::to_string(vertexCount) + " vertices");
    return true;
}

// Subset k draws from subset k - 1's end up to its own: the ends may not
// decrease, or the count drawn would be negative.
bool checkRanges(const SceneObject& object, const char* sectionName) {
    // Starting from zero lets the first subset go through the same test as the rest. Triangle ends
    // of 4, 10, 10 draw 4, 6 and 0 triangles and pass; 4, 10, 7 would draw -3 and is refused.
    SubsetRange previous{0, 0};
    for (const SubsetRange& range : object.subsetRanges) {
        const std::string which =
            "subset range (" + std::to_string(range.endTriangle) + ", " + std::to_string(range.endVertex) + ")";
        if (range.endTriangle > object.triangleCount || range.endVertex > object.vertexCount)
            return RejectSection(sectionName, which + " beyond a mesh of " + std::to_string(object.triangleCount) +
                                           " triangles and " + std::to_string(object.vertexCount) + " vertices");
        if (range.endTriangle < previous.endTriangle || range.endVertex < previous.endVertex)
            return RejectSection(sectionName, which + " ends before the subset before it");
        previous = range;
    }
    return true;
}

// Reads the two counts, the indices, the vertices, the subsets and then one triangle list per
// vertex. The object must be a mesh and not a group.
bool readMeshPart(DataCursor& cursor, SceneObject& object, const char* sectionName) {
    const uint32_t triangleCount = ReadCount(cursor);
    const uint32_t vertexCount = ReadCount(cursor);
    // Each count may fit alone while both together do not: with 1000 bytes left, 600 bytes of
    // triangles and 600 of vertices pass the first two checks and fail the third. The sum is made
    // in 64 bits so that it cannot wrap.
    if (!CheckRecordsFit(cursor, triangleCount, 6, sectionName, "triangle count") ||
        !CheckRecordsFit(cursor, vertexCount, sizeof(MeshVertex), sectionName, "vertex count") ||
        !CheckRecordsFit(cursor, uint64_t{triangleCount} * 6 + uint64_t{vertexCount} * sizeof(MeshVertex), 1, sectionName,
                   "mesh size"))
        return false;
    if (!CreateMeshBuffers(object, vertexCount, triangleCount)) return false;
    void* vertices = nullptr;
    void* indices = nullptr;
    LockMeshBuffers(object, &vertices, &indices);
    // Indices come before vertices in the data, the reverse of the order in which
    // CreateMeshBuffers takes their counts.
    ReadBytes(cursor, indices, triangleCount * 6);
    ReadBytes(cursor, vertices, vertexCount * static_cast<uint32_t>(sizeof(MeshVertex)));
    // From here to the unlock a failure is kept in valid instead of returned, so the buffers are
    // unlocked on every path. The indices are checked now because their pointer holds only while
    // the buffers are locked.
    bool valid = checkIndices(static_cast<const uint16_t*>(indices), triangleCount, vertexCount, sectionName);
    // After a bad index the count stays 0 and nothing more is read, so the first error is the one
    // reported.
    const uint32_t subsetCount = valid ? ReadCount(cursor) : 0;
    valid = valid && CheckRecordsFit(cursor, subsetCount, sizeof(SubsetMaterial) + sizeof(SubsetRange), sectionName,
                               "subset count");
    if (valid && subsetCount > 0) {
        AllocateSubsets(object, subsetCount);
        ReadBytes(cursor, object.subsetMaterials.data(), subsetCount * static_cast<uint32_t>(sizeof(SubsetMaterial)));
        ReadBytes(cursor, object.subsetRanges.data(), subsetCount * static_cast<uint32_t>(sizeof(SubsetRange)));
        valid = checkRanges(object, sectionName);
    }
    UnlockMeshBuffers(object);
    if (!valid) return false;
    // The lists of all vertices are joined into one, and entry v + 1 of vertexTriangleStart marks
    // where the list of vertex v ends. Vertices with 2, 0 and 3 triangles write the ends 2, 2 and
    // 5, so the middle one has an empty range.
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const uint32_t n = ReadCount(cursor);
        if (!CheckRecordsFit(cursor, n, 4, sectionName, "triangle count of a vertex")) return false;
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t triangle = ReadCount(cursor);
            if (triangle >= triangleCount)
                return RejectSection(sectionName, "triangle " + std::to_string(triangle) + " of a mesh with " +
                                               std::to_string(triangleCount) + " triangles");
            object.vertexTriangleList.push_back(triangle);
        }
        object.vertexTriangleStart[v + 1] = static_cast<uint32_t>(object.vertexTriangleList.size());
    }
    // Comes last, when the buffers are unlocked and the triangle lists of all vertices are
    // complete.
    PrepareMesh(object);
    return true;
}

// The file holds no pointers, so the last two members start null; checkBindings later refuses a
// record that is still without a curve.
VertexAnimRecord fromFile(const VertexAnimFileRecord& f) {
    return VertexAnimRecord{f.param, f.cosTerm,     f.sinTerm,   f.offset,  f.reference,
                            f.pivot, f.branchIndex, f.useBranch, nullptr, nullptr};
}

// One path or lathe set: the from-parent byte, the records of a mesh and the
// curve unless it is the parent's.
bool readAnimationSet(DataCursor& cursor, SceneObject& object, uint8_t& fromParent,
                      std::vector<VertexAnimRecord>& records, CurveNode*& curve, const char* sectionName) {
    // A first byte of 0 means the set is absent: nothing more is read and the outputs keep what
    // they held.
    if (!readU8(cursor)) return true;
    fromParent = readU8(cursor) != 0;
    if (!object.isGroup) {
        // The vertex count passed its check against the mesh data, but these records have their
        // own size and come later, so it is tested again before the vector is allocated.
        if (!CheckRecordsFit(cursor, object.vertexCount, sizeof(VertexAnimFileRecord), sectionName, "vertex count"))
            return false;
        std::vector<VertexAnimFileRecord> stored(object.vertexCount);
        ReadBytes(cursor, stored.data(), object.vertexCount * static_cast<uint32_t>(sizeof(VertexAnimFileRecord)));
        records.reserve(stored.size());
        for (const VertexAnimFileRecord& f : stored) records.push_back(fromFile(f));
    }
    // The curve pointer is left alone here; LoadModel links the group nodes once every object has
    // been read.
    if (fromParent) return true;
    // The parameter refers to the object's own pointer, so the object already holds the new curve
    // if LoadCurve fails part-way.
    curve = NewCurve();
    return LoadCurve(cursor, *curve, sectionName);
}

}  // namespace

// The caller must set isGroup first, since it decides whether a mesh and vertex records are read.
// The path set comes before the lathe set, and a failure in the first leaves the second unread.
bool LoadObject(DataCursor& cursor, SceneObject& object, const char* sectionName) {
    if (!object.isGroup && !readMeshPart(cursor, object, sectionName)) return false;
    return readAnimationSet(cursor, object, object.pathFromParent, object.pathRecords, object.pathCurve,
                            sectionName) &&
           readAnimationSet(cursor, object, object.latheFromParent, object.latheRecords, object.latheCurve,
                            sectionName);
}

namespace {

// Up curves are followed by the loop, while branches and side curves recurse with depth + 1. A
// long chain of up curves therefore adds nothing to the depth, and the limit bounds the call
// stack.
bool loadCurveTree(DataCursor& cursor, CurveNode& first, const char* sectionName, uint32_t depth) {
    if (depth > kMaxCurveNesting)
        return RejectSection(sectionName, "curves nested " + std::to_string(depth) + " levels deep (at most " +
                                       std::to_string(kMaxCurveNesting) + ")");
    for (CurveNode* node = &first; node != nullptr;) {
        int32_t axisType = 0;
        ReadI32(cursor, axisType);
        node->SetAxis(axisType);
        const uint8_t sharesFirstKey = readU8(cursor);
        // A branch's key 0 is its parent's key: it must be marked shared, or
        // releasing the branch would free the parent's value records.
        if (node->sharesFirstKey && !sharesFirstKey)
            return RejectSection(sectionName, "a branch curve that does not share its first key");
        node->sharesFirstKey = sharesFirstKey;
        ReadI32(cursor, node->mode);
        const uint32_t keyCount = ReadCount(cursor);
        if (!CheckRecordsFit(cursor, keyCount, 28, sectionName, "curve key count")) return false;
        for (uint32_t k = 0; k < keyCount; ++k) {
            float v[7] = {};
            for (float& f : v) ReadF32(cursor, f);
            // A shared key is still stored in full, so its 28 bytes are read before it is dropped.
            // With 3 keys and the first one shared, 84 bytes are consumed and AddKey runs twice.
            if (k == 0 && sharesFirstKey) continue;
            node->AddKey(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        }
        const uint32_t childCount = ReadCount(cursor);
        // 8 bytes is a lower bound for a child: its key index takes 4 and its axis type another 4,
        // before the rest of the curve.
        if (!CheckRecordsFit(cursor, childCount, 8, sectionName, "curve child count")) return false;
        for (uint32_t c = 0; c < childCount; ++c) {
            const uint32_t keyIndex = ReadCount(cursor);
            // A branch hangs on a key of this node, so the keys must have been added before the
            // children are read. The null result stands for a key index the node does not have.
            CurveNode* child = node->AddChildCurve(keyIndex);
            if (child == nullptr)
                return RejectSection(sectionName, "a branch curve at key " + std::to_string(keyIndex) + " of a curve with " +
                                               std::to_string(node->keyCount) + " keys");
            if (!loadCurveTree(cursor, *child, sectionName, depth + 1)) return false;
        }
        if (readU8(cursor)) {
            node->CreateSideCurve();
            if (!loadCurveTree(cursor, *node->side, sectionName, depth + 1)) return false;
        }
        // At the end of the data this byte reads as 0, which also ends the chain.
        if (!readU8(cursor)) break;
        node->CreateUpCurve();
        node = node->up;
    }
    return true;
}

}  // namespace

// Depth 0 is the curve itself, so kMaxCurveNesting levels are allowed below it.
bool LoadCurve(DataCursor& cursor, CurveNode& node, const char* sectionName) {
    return loadCurveTree(cursor, node, sectionName, 0);
}

namespace {

// A child may come later in the model than its group, so an index is held against the full object
// count and not against the objects read so far. What the children are is left to checkHierarchy.
bool readGroupChildren(DataCursor& cursor, SceneObject& group, uint32_t objectCount, const char* sectionName) {
    const uint32_t childCount = ReadCount(cursor);
    if (!CheckRecordsFit(cursor, childCount, 4, sectionName, "child count")) return false;
    // Makes room for childIndices, which the loop below fills, so the count has to be checked
    // before this call.
    MakeGroupNode(group, childCount);
    for (uint32_t& index : group.childIndices) {
        index = ReadCount(cursor);
        if (index >= objectCount)
            return RejectSection(sectionName, "child index " + std::to_string(index) + " of a model with " +
                                           std::to_string(objectCount) + " objects");
    }
    return true;
}

// Every object has at most one group node as its parent, and no object is
// its own ancestor (reference points and deformations recurse through the
// children).
bool checkHierarchy(const Model& model, const char* sectionName) {
    // Holds the index of each object's group, or -1 for an object without one. The indices used on
    // it are in range because readGroupChildren has checked them.
    std::vector<int32_t> parent(model.objectCount, -1);
    for (uint32_t i = 0; i < model.objectCount; ++i) {
        for (uint32_t child : model.objects[i].childIndices) {
            // If group 0 lists objects 1 and 2 and group 3 lists 2 again, parent[2] is already 0
            // and the model is refused.
            if (parent[child] != -1 || child == i)
                return RejectSection(sectionName, "object " + std::to_string(child) + " listed as a child twice or of itself");
            parent[child] = static_cast<int32_t>(i);
        }
    }
    for (uint32_t i = 0; i < model.objectCount; ++i) {
        // One parent per object does not rule out a ring, so each object's line of parents is
        // walked upwards. Without a ring it has fewer steps than there are objects. If 0 and 1
        // list each other, the third step exceeds the count of 2 and ends the walk.
        uint32_t steps = 0;
        for (int32_t p = parent[i]; p != -1; p = parent[p])
            if (++steps > model.objectCount) return RejectSection(sectionName, "a cycle of group nodes");
    }
    return true;
}

// Nodes of a framed tree are evaluated with their side companion.
bool hasSidesEverywhere(const CurveNode& node) {
    // One node without a side curve is enough to fail the tree. The walk goes through the branches
    // only, not along up curves or into the side curves themselves.
    if (node.side == nullptr) return false;
    for (uint32_t c = 0; c < node.childCount; ++c)
        if (!hasSidesEverywhere(*node.children[c])) return false;
    return true;
}

// After linking: every bound vertex has a curve to follow.
bool checkBindings(const SceneObject& object, const char* sectionName) {
    // Both record lists follow the same rules. A branch is required only where useBranch is set,
    // so an unused branch index may hold any value.
    for (const auto* records : {&object.pathRecords, &object.latheRecords}) {
        for (const VertexAnimRecord& r : *records) {
            if (r.curve == nullptr) return RejectSection(sectionName, "bound vertices without a curve");
            if (r.useBranch && r.branch == nullptr)
                return RejectSection(sectionName, "branch index " + std::to_string(r.branchIndex) + " names no curve");
        }
    }
    // An object without path records may have no path curve at all, so the empty test must come
    // before pathCurve is used.
    if (!object.pathRecords.empty() && object.pathCurve->mode == 2 && !hasSidesEverywhere(*object.pathCurve))
        return RejectSection(sectionName, "a framed path curve without side curves");
    return true;
}

// Reads a controller's keys (with the slot arrays of types 0 and 1) and its
// targets. Any type's keys and targets are laid out the same way.
bool readControllerBody(DataCursor& cursor, uint32_t type, const Model& model, std::vector<ControllerKey>& keys,
                        std::vector<uint32_t>& targets, const char* sectionName) {
    const uint32_t keyCount = ReadCount(cursor);
    if (!CheckRecordsFit(cursor, keyCount, sizeof(ControllerKeyRecord), sectionName, "controller key count")) return false;
    keys.resize(keyCount);
    for (ControllerKey& key : keys) {
        // Zeroed for each key, so a short read leaves zeros and not values of the key before.
        ControllerKeyRecord stored{};
        ReadBytes(cursor, &stored, sizeof stored);
        key.duration = stored.duration;
        std::copy(std::begin(stored.values), std::end(stored.values), key.values);
        // The other types have no slot arrays in the data; reading a count for them would take the
        // bytes of the next key.
        if (type != kLatheKeyController && type != kPathKeyController) continue;
        const uint32_t n = ReadCount(cursor);
        if (!CheckRecordsFit(cursor, n, 12, sectionName, "controller slot count")) return false;
        // One slot is 4 bytes in each of three arrays, hence the 12 in the check. The arrays lie
        // one after the other: 2 slots are stored as x0 x1 y0 y1 z0 z1.
        for (auto* values : {&key.slotX, &key.slotY, &key.slotZ}) {
            values->resize(n);
            ReadBytes(cursor, values->data(), n * 4);
        }
    }
    const uint32_t targetCount = ReadCount(cursor);
    if (!CheckRecordsFit(cursor, targetCount, 4, sectionName, "controller target count")) return false;
    targets.resize(targetCount);
    for (uint32_t& target : targets) {
        target = ReadCount(cursor);
        // Targets are object indices, so the model's objectCount must be set before any controller
        // is read.
        if (target >= model.objectCount)
            return RejectSection(sectionName, "controller target " + std::to_string(target) + " of a model with " +
                                           std::to_string(model.objectCount) + " objects");
    }
    return true;
}

// The body is read in full before the type is known to be supported, because only that brings the
// cursor to the next controller.
bool readController(DataCursor& cursor, Model& model, const char* sectionName) {
    ControllerEntryFileRecord header{};
    ReadBytes(cursor, &header, sizeof header);
    std::vector<ControllerKey> keys;
    std::vector<uint32_t> targets;
    if (!readControllerBody(cursor, header.type, model, keys, targets, sectionName)) return false;
    Controller* controller = CreateController(header.type);
    if (controller == nullptr) {
        // Its keys and targets are read past; the rest of the model loads.
        platform::MessageBox("Animation not supported", "ERROR");
        // No entry is taken for it, so model.controllerCount can end up lower than the count in
        // the archive.
        return true;
    }
    SetControllerKeys(*controller, std::move(keys));
    for (uint32_t target : targets) AddControllerTarget(*controller, target);
    // The check needs the targets added above. On failure no entry holds the controller yet, so it
    // has to be released and deleted here.
    if (const char* why = controller->CheckTargets(model)) {
        controller->Release();
        delete controller;
        return RejectSection(sectionName, why);
    }
    // The count grows only for an accepted controller, which keeps the entries without gaps.
    // LoadModel has limited how many times this can run.
    ControllerEntry& entry = model.controllers[model.controllerCount++];
    entry = ControllerEntry{header.type, header.channelA, header.channelB, {header.unused[0], header.unused[1]},
                            controller, header.unusedWord, 0};
    controller->Build(model);
    return true;
}

}  // namespace

// The steps depend on each other: objects first, then the hierarchy check, the linking, the
// bindings check that reads the links, and last the controllers, which are checked and built
// against the finished objects.
bool LoadModel(DataCursor& cursor, Model& model, const char* sectionName) {
    const uint32_t objectCount = ReadCount(cursor);
    if (objectCount > kModelObjectSlots)
        return RejectSection(sectionName, "a model of " + std::to_string(objectCount) + " objects (at most " +
                                       std::to_string(kModelObjectSlots) + ")");
    // Set before the objects are read, since the hierarchy and target checks take their range from
    // it.
    model.objectCount = objectCount;
    for (uint32_t i = 0; i < objectCount; ++i) {
        SceneObject& object = model.objects[i];
        // This byte must be read before LoadObject, which branches on it. A group's child list
        // follows its animation sets.
        object.isGroup = readU8(cursor) != 0;
        if (!LoadObject(cursor, object, sectionName)) return false;
        if (object.isGroup && !readGroupChildren(cursor, object, objectCount, sectionName)) return false;
    }
    if (!checkHierarchy(model, sectionName)) return false;
    LinkGroupNodes(model);
    for (uint32_t i = 0; i < objectCount; ++i)
        if (!checkBindings(model.objects[i], sectionName)) return false;
    const uint32_t controllerCount = ReadCount(cursor);
    // A count equal to the number of slots still passes; one more is refused before any controller
    // is read.
    if (controllerCount > kModelControllerSlots)
        return RejectSection(sectionName, "a model of " + std::to_string(controllerCount) + " controllers (at most " +
                                       std::to_string(kModelControllerSlots) + ")");
    for (uint32_t c = 0; c < controllerCount; ++c)
        if (!readController(cursor, model, sectionName)) return false;
    return true;
}

bool LoadModels(DataCursor& cursor) {
    const uint32_t count = ReadCount(cursor);
    if (!CheckCount(count, kModelTableSlots, "model", "models")) return false;
    modelTable.count = count;
    for (uint32_t i = 0; i < count; ++i) {
        // Each slot is set up just before its own load, because readController appends at the
        // controllerCount it finds there. The first model that fails ends the section.
        InitModel(modelTable.models[i]);
        if (!LoadModel(cursor, modelTable.models[i])) return false;
    }
    return true;
}
