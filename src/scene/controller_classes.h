#pragma once
#include <vector>

#include "scene/controller.h"
#include "scene/curve.h"
#include "scene/math3d.h"
#include "scene/scene_object.h"

// The nine controller classes behind the factory.

// A new controller of the source's class with its targets and key records:
// the clone builds its own curves when its model is built.
template <typename Class>
Controller* CloneWithRecords(const Class& source) {
    auto* clone = new Class;
    clone->targets = source.targets;
    clone->records = source.records;
    return clone;
}

// Controllers whose one curve is built from values[0..2] of the records
// (types 2 to 5) or from a colour (type 7).
class CurveController : public Controller {
public:
    CurveController() { curve = NewCurve(); }
    void Release() override;

protected:
    Vec3 valueAt(uint32_t time) const;
};

class ScaleController : public CurveController {
public:
    void Apply(uint32_t time, Model& model) override;
    Controller* Clone() const override;
    void Build(Model& model) override;
};

class RotateController : public CurveController {
public:
    void Apply(uint32_t time, Model& model) override;
    Controller* Clone() const override;
    void Build(Model& model) override;
};

class MoveController : public CurveController {
public:
    void Apply(uint32_t time, Model& model) override;
    Controller* Clone() const override;
    void Build(Model& model) override;
    const char* CheckTargets(const Model& model) const override;

    Vec3 origin{0, 0, 0};  // the curve's value at time 0
};

class TwistController : public CurveController {
public:
    void Apply(uint32_t time, Model& model) override;
    Controller* Clone() const override;
    void Build(Model& model) override;
};

// Red, green and blue (0..255) in the curve's X, Y and Z.
class ColourController : public CurveController {
public:
    void Apply(uint32_t time, Model& model) override;
    Controller* Clone() const override;
    void Build(Model& model) override;
    const char* CheckTargets(const Model& model) const override;
};

// Scale or offset of the texture coordinates of the five texture layers,
// mapped on the vertices from the values the layers held at Build.
class UvController : public Controller {
public:
    UvController();
    ~UvController() override;
    void Build(Model& model) override;
    void Release() override {}
    const char* CheckTargets(const Model& model) const override;

    CurveNode layerCurves[kTextureLayerCount];  // X = u, Y = v
    float restScaleU[kTextureLayerCount] = {};
    float restScaleV[kTextureLayerCount] = {};
    float restOffsetU[kTextureLayerCount] = {};
    float restOffsetV[kTextureLayerCount] = {};

protected:
    // The layer values a curve starts from: scales or offsets.
    virtual bool animatesScale() const = 0;
};

class UvScaleController : public UvController {
public:
    void Apply(uint32_t time, Model& model) override;
    Controller* Clone() const override;

protected:
    bool animatesScale() const override { return true; }
};

class UvOffsetController : public UvController {
public:
    void Apply(uint32_t time, Model& model) override;
    Controller* Clone() const override;

protected:
    bool animatesScale() const override { return false; }
};

// Animates the keys of target 0's path or lathe curve tree through a flat
// list of key slots, then re-places the bound vertices.
class KeyController : public Controller {
public:
    void Apply(uint32_t time, Model& model) override;
    void Build(Model& model) override;
    void Release() override;
    const char* CheckTargets(const Model& model) const override;

    std::vector<CurveNode*> slotCurves;  // one per slot, main slots first
    CurveNode* tree = nullptr;
    std::vector<uint32_t> slotNodes;  // per slot: pre-order index of the node owning its key
    uint32_t slotCount = 0;           // main slots
    uint32_t sideSlotCount = 0;       // slots of the side companions (framed path trees)

    // The key a slot addresses: key `key` of `node` (the node itself for a
    // main slot, its side companion for a side slot).
    struct SlotKey {
        CurveNode* node;
        int32_t key;
    };
    std::vector<SlotKey> slotKeys;

protected:
    virtual CurveNode* treeOf(const Model& model) const = 0;
    virtual bool hasSideSlots() const = 0;
    virtual void placeVertices(SceneObject& object) const = 0;
    void copyInto(KeyController& clone) const;
};

class PathKeyController : public KeyController {
public:
    Controller* Clone() const override;

protected:
    CurveNode* treeOf(const Model& model) const override;
    bool hasSideSlots() const override { return true; }
    void placeVertices(SceneObject& object) const override;
};

class LatheKeyController : public KeyController {
public:
    Controller* Clone() const override;

protected:
    CurveNode* treeOf(const Model& model) const override;
    bool hasSideSlots() const override { return false; }
    void placeVertices(SceneObject& object) const override;
};

// Slot counts of a tree: the main slots (each key once, a child's shared
// key 0 excluded) and the side slots (every key of every framed node's side
// companion, when sides are animated).
uint32_t MainSlotCount(const CurveNode& tree);
uint32_t SideSlotCount(const CurveNode& tree);
