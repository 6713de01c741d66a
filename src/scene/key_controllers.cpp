// The controllers that animate the keys of a mesh's own path or lathe tree.
#include "scene/controller_classes.h"
#include "scene/curve_binding.h"
#include "scene/scene_object.h"

namespace {

// Visits the key slots of a tree in slot order: first the main slots (a
// pre-order walk of the child tree, each node's keys except a shared key 0),
// then, when sides are animated and the root is framed, every key of each
// framed node's side companion in the same order. Each slot is reported with
// the pre-order index of its node and the key it addresses.
template <typename Visit>
void walkSlots(CurveNode& tree, bool withSides, const Visit& visit) {
    // The counter goes up just before each descent, so a node's number is its position in the
    // walk. A root whose first child has one child of its own numbers them 0, 1 and 2, and the
    // root's second child gets 3.
    int32_t index = 0;
    std::vector<std::pair<CurveNode*, int32_t>> order;  // load time only
    auto collect = [&](auto& self, CurveNode& node) -> void {
        order.emplace_back(&node, index);
        for (uint32_t c = 0; c < node.childCount; ++c) {
            ++index;
            self(self, *node.children[c]);
        }
    };
    collect(collect, tree);
    // With four keys and a shared first key, a node contributes slots for keys 1, 2 and 3. The
    // side loop further down has no such exception and starts at key 0.
    for (auto [node, i] : order)
        for (uint32_t k = node->sharesFirstKey ? 1 : 0; k < node->keyCount; ++k)
            visit(false, static_cast<uint32_t>(i), KeyController::SlotKey{node, static_cast<int32_t>(k)});
    if (!withSides || tree.mode != 2) return;
    for (auto [node, i] : order) {
        if (node->mode != 2 || node->side == nullptr) continue;
        for (uint32_t k = 0; k < node->keyCount; ++k)
            visit(true, static_cast<uint32_t>(i), KeyController::SlotKey{node->side, static_cast<int32_t>(k)});
    }
}

}  // namespace

// The cast only lets the shared walk accept a const tree: the walk reads the nodes, and this
// visitor ignores the slot it is handed.
uint32_t MainSlotCount(const CurveNode& tree) {
    uint32_t count = 0;
    walkSlots(const_cast<CurveNode&>(tree), false, [&](bool, uint32_t, KeyController::SlotKey) { ++count; });
    return count;
}

// The walk still passes over the main slots, but each adds false, that is 0, and only side slots
// add 1.
uint32_t SideSlotCount(const CurveNode& tree) {
    uint32_t count = 0;
    walkSlots(const_cast<CurveNode&>(tree), true, [&](bool side, uint32_t, KeyController::SlotKey) { count += side; });
    return count;
}

// Returns null when the controller fits the model, otherwise the reason as text. The empty test
// has to come first because treeOf reads targets[0]. Build later reads one x, y and z per slot
// from each record, so a tree with 4 main and 4 side slots needs at least 8 values in each of the
// three arrays; extra values are accepted.
const char* KeyController::CheckTargets(const Model& model) const {
    if (targets.empty()) return "a key controller without targets";
    const CurveNode* target = treeOf(model);
    if (target == nullptr) return "a key controller whose first target has no curve tree";
    const size_t slots = MainSlotCount(*target) + (hasSideSlots() ? SideSlotCount(*target) : 0);
    for (const ControllerKey& key : records)
        if (key.slotX.size() < slots || key.slotY.size() < slots || key.slotZ.size() < slots)
            return "a key controller with fewer values than its curve tree has keys";
    return nullptr;
}

// Makes one curve per slot, in the order of the walk, so that entry i of slotNodes, slotKeys,
// slotCurves and a record's value arrays all mean the same key. The tree must exist and the
// records must be long enough, which CheckTargets establishes.
void KeyController::Build(Model& model) {
    tree = treeOf(model);
    slotNodes.clear();
    slotKeys.clear();
    slotCount = sideSlotCount = 0;
    walkSlots(*tree, hasSideSlots(), [&](bool side, uint32_t nodeIndex, SlotKey key) {
        slotNodes.push_back(nodeIndex);
        slotKeys.push_back(key);
        (side ? sideSlotCount : slotCount) += 1;
    });
    slotCurves.resize(slotKeys.size());
    for (size_t i = 0; i < slotKeys.size(); ++i) {
        float x, y, z;
        // The key's present value becomes the curve's key at time 0, so the animation starts from
        // the shape the tree has when Build runs.
        slotKeys[i].node->GetKeyValue(slotKeys[i].key, &x, &y, &z);
        slotCurves[i] = NewCurve();
        slotCurves[i]->AddKey(x, y, z, 0, 0, 0, 0);
    }
    // Records count from 1 here because key 0 is the starting value added above. Two records
    // therefore give each slot curve three keys.
    for (uint32_t g = 1; g <= records.size(); ++g) {
        const ControllerKey& record = records[g - 1];
        const float time = KeyTime(*this, g);
        for (size_t i = 0; i < slotCurves.size(); ++i)
            slotCurves[i]->AddKey(record.slotX[i], record.slotY[i], record.slotZ[i], 0, 0, 0, time);
    }
}

// Writes the evaluated position into each key first and places the vertices once afterwards, so
// the mesh never follows a half-updated tree. The slot keys point into the tree found by Build,
// which must still be alive.
void KeyController::Apply(uint32_t time, Model& model) {
    const double t = time;
    for (size_t i = 0; i < slotCurves.size(); ++i) {
        const CurveNode& c = *slotCurves[i];
        slotKeys[i].node->SetKeyValue(slotKeys[i].key, c.EvaluateChannel(t, c.keysX), c.EvaluateChannel(t, c.keysY),
                                      c.EvaluateChannel(t, c.keysZ));
    }
    placeVertices(model.objects[targets[0]]);
}

// Deletes the slot curves, which Build created, but not the tree nodes that slotKeys merely point
// to. The records stay in the list without their values, so they can't feed another Build.
void KeyController::Release() {
    for (CurveNode* slotCurve : slotCurves) DeleteCurve(slotCurve);
    slotCurves.clear();
    slotKeys.clear();
    slotNodes.clear();
    for (ControllerKey& key : records) {
        key.slotX.clear();
        key.slotY.clear();
        key.slotZ.clear();
    }
}

// Leaves out the tree, the slot keys and the slot curves, since those refer to the source's model.
// The clone gets its own when Build runs on the model it belongs to, as CopyModel does.
void KeyController::copyInto(KeyController& clone) const {
    clone.targets = targets;
    clone.records = records;
    clone.slotCount = slotCount;
    clone.sideSlotCount = sideSlotCount;
}

Controller* PathKeyController::Clone() const {
    auto* clone = new PathKeyController;
    copyInto(*clone);
    return clone;
}

Controller* LatheKeyController::Clone() const {
    auto* clone = new LatheKeyController;
    copyInto(*clone);
    return clone;
}

CurveNode* PathKeyController::treeOf(const Model& model) const { return model.objects[targets[0]].pathCurve; }
CurveNode* LatheKeyController::treeOf(const Model& model) const { return model.objects[targets[0]].latheCurve; }

void PathKeyController::placeVertices(SceneObject& object) const { FollowPath(object); }
void LatheKeyController::placeVertices(SceneObject& object) const { RevolveLathe(object); }
