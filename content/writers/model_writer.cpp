/*
 * Turns model descriptions into the bytes of the model section and helps to build index lists and
 * keys. writeModelSection goes down through models, objects, animation sets and curves, and then
 * each model's controllers. Some lists go out without a count of their own (subset ranges, vertex
 * triangles, animation records), so their lengths must agree with what the reader already knows.
 * Nothing here checks that.
 */
#include "model_writer.h"

#include <bit>

std::vector<uint16_t> gridTriangles(uint32_t columns, uint32_t rows) {
    std::vector<uint16_t> indices;
    // Written as r + 1 < rows so that zero rows give no triangles instead of wrapping below zero.
    for (uint32_t r = 0; r + 1 < rows; ++r)
        for (uint32_t c = 0; c + 1 < columns; ++c) {
            // Indices are 16 bits wide, so the grid may have at most 65,536 vertices. For 3 x 2
            // vertices, cell 0 gives (0, 3, 1) and (1, 3, 4).
            const auto i = static_cast<uint16_t>(r * columns + c);
            const auto below = static_cast<uint16_t>(i + columns);
            for (uint16_t index : {i, below, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 1), below,
                                   static_cast<uint16_t>(below + 1)})
                indices.push_back(index);
        }
    return indices;
}

std::vector<std::vector<uint32_t>> vertexTrianglesOf(const std::vector<uint16_t>& indices, size_t vertexCount) {
    std::vector<std::vector<uint32_t>> lists(vertexCount);
    for (size_t i = 0; i < indices.size(); ++i) {
        // at() throws when an index is not below vertexCount.
        std::vector<uint32_t>& list = lists.at(indices[i]);
        const auto triangle = static_cast<uint32_t>(i / 3);
        // A triangle's three corners are adjacent in the index list, so a repeat can only be the
        // last entry. Corners 0, 0, 1 list the triangle once for vertex 0.
        if (list.empty() || list.back() != triangle) list.push_back(triangle);
    }
    return lists;
}

// Follows the chain of up curves in a loop and recurses for children and side curves. The flag
// byte for up ends a curve, and the next pass writes the up curve straight after it, just as
// recursion would. The links must not form a cycle, or the writing would not end.
void writeCurve(ByteWriter& out, const CurveSpec& first) {
    for (const CurveSpec* curve = &first; curve != nullptr; curve = curve->up.get()) {
        out.u32(curve->axisType);
        out.u8(curve->sharesFirstKey);
        out.u32(curve->mode);
        out.u32(static_cast<uint32_t>(curve->keys.size()));
        for (const CurveKeySpec& k : curve->keys)
            for (float f : {k.x, k.y, k.z, k.tension, k.continuity, k.bias, k.time}) out.f32(f);
        out.u32(static_cast<uint32_t>(curve->children.size()));
        for (const auto& [keyIndex, child] : curve->children) {
            out.u32(keyIndex);
            writeCurve(out, child);
        }
        out.u8(curve->side != nullptr);
        if (curve->side != nullptr) writeCurve(out, *curve->side);
        out.u8(curve->up != nullptr);
    }
}

namespace {

// An absent set is a single zero byte. A set taken from the parent still writes its records but
// leaves out the curve.
void writeAnimationSet(ByteWriter& out, const AnimationSetSpec& set) {
    out.u8(set.present);
    if (!set.present) return;
    out.u8(set.fromParent);
    for (const VertexAnimFileRecord& r : set.records) out.record(r);
    if (!set.fromParent) writeCurve(out, set.curve);
}

}  // namespace

void writeObject(ByteWriter& out, const ObjectSpec& object) {
    out.u8(object.isGroup);
    if (!object.isGroup) {
        // The count is in triangles but every index is written below, so indices must hold a
        // multiple of three.
        out.u32(static_cast<uint32_t>(object.indices.size() / 3));
        out.u32(static_cast<uint32_t>(object.vertices.size()));
        for (uint16_t index : object.indices) out.u16(index);
        for (const MeshVertex& v : object.vertices) out.record(v);
        out.u32(static_cast<uint32_t>(object.materials.size()));
        for (const SubsetMaterial& m : object.materials) out.record(m);
        for (const SubsetRange& r : object.ranges) out.record(r);
        for (const std::vector<uint32_t>& triangles : object.vertexTriangles) {
            out.u32(static_cast<uint32_t>(triangles.size()));
            for (uint32_t t : triangles) out.u32(t);
        }
    }
    // Both kinds of object carry the two animation sets; a group has nothing between its flag and
    // these.
    writeAnimationSet(out, object.path);
    writeAnimationSet(out, object.lathe);
    if (object.isGroup) {
        out.u32(static_cast<uint32_t>(object.children.size()));
        for (uint32_t child : object.children) out.u32(child);
    }
}

void writeController(ByteWriter& out, const ControllerSpec& controller) {
    out.record(controller.header);
    out.u32(static_cast<uint32_t>(controller.keys.size()));
    const bool slotArrays = controller.header.type == kLatheKeyController || controller.header.type == kPathKeyController;
    for (const ControllerKeySpec& key : controller.keys) {
        out.record(key.record);
        if (!slotArrays) continue;
        // Only the length of x is stored, and it stands for y and z too, so all three must be
        // equally long. The values go out as all x, then all y, then all z.
        out.u32(static_cast<uint32_t>(key.x.size()));
        for (const auto* values : {&key.x, &key.y, &key.z})
            for (float f : *values) out.f32(f);
    }
    out.u32(static_cast<uint32_t>(controller.targets.size()));
    for (uint32_t target : controller.targets) out.u32(target);
}

void writeModel(ByteWriter& out, const ModelSpec& model) {
    out.u32(static_cast<uint32_t>(model.objects.size()));
    for (const ObjectSpec& object : model.objects) writeObject(out, object);
    out.u32(static_cast<uint32_t>(model.controllers.size()));
    for (const ControllerSpec& controller : model.controllers) writeController(out, controller);
}

void writeModelSection(ByteWriter& out, const std::vector<ModelSpec>& models) {
    out.u32(static_cast<uint32_t>(models.size()));
    for (const ModelSpec& model : models) writeModel(out, model);
}

ControllerKeySpec vectorKey(uint32_t duration, Vec3 value) {
    ControllerKeySpec key;
    key.record.duration = duration;
    // The record holds raw 32-bit slots, so the float's bit pattern is stored, not its rounded
    // value: 1.0 becomes 0x3F800000.
    key.record.values[0] = std::bit_cast<uint32_t>(value.x);
    key.record.values[1] = std::bit_cast<uint32_t>(value.y);
    key.record.values[2] = std::bit_cast<uint32_t>(value.z);
    return key;
}
