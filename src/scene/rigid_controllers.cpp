// The controllers that move, rotate, scale and twist whole objects.
#include "scene/controller_classes.h"
#include "scene/deform.h"
#include "scene/scene_object.h"

// The curve goes with its pointer: valueAt and the Build methods dereference it unchecked, so none
// of them may run after this until a new curve is set.
void CurveController::Release() {
    DeleteCurve(curve);
    curve = nullptr;
}

Vec3 CurveController::valueAt(uint32_t time) const {
    const double t = time;
    return {curve->EvaluateChannel(t, curve->keysX), curve->EvaluateChannel(t, curve->keysY),
            curve->EvaluateChannel(t, curve->keysZ)};
}

void ScaleController::Build(Model&) { BuildKeyCurve(*curve, *this, 1, 1, 1); }
Controller* ScaleController::Clone() const { return CloneWithRecords(*this); }
void ScaleController::Apply(uint32_t time, Model& model) {
    const Vec3 v = valueAt(time);
    for (uint32_t target : targets) {
        SceneObject& object = model.objects[target];
        // Each target scales about its own centroid, so several targets do not grow as one body
        // and their spacing is not scaled.
        ScaleAbout(object, v, Centroid(object));
    }
}

void RotateController::Build(Model&) { BuildKeyCurve(*curve, *this, 0, 0, 0); }
Controller* RotateController::Clone() const { return CloneWithRecords(*this); }
void RotateController::Apply(uint32_t time, Model& model) {
    const Vec3 v = valueAt(time);
    for (uint32_t target : targets) {
        SceneObject& object = model.objects[target];
        RotateAbout(object, v, Centroid(object));
    }
}

const char* MoveController::CheckTargets(const Model&) const {
    return targets.empty() ? "a move controller without targets" : nullptr;
}
// Reads targets[0] unchecked, so CheckTargets has to turn away an empty list first.
void MoveController::Build(Model& model) {
    const Vec3 start = ReferencePoint(model.objects[targets[0]]);
    BuildKeyCurve(*curve, *this, start.x, start.y, start.z);
    // Needs the finished curve. Apply subtracts this value, so the offset at time 0 is zero: with
    // x at 5 there and 8 later, the targets shift by 3.
    origin = valueAt(0);
}
Controller* MoveController::Clone() const { return CloneWithRecords(*this); }
void MoveController::Apply(uint32_t time, Model& model) {
    const Vec3 d = valueAt(time) - origin;
    for (uint32_t target : targets) Translate(model.objects[target], d);
}

void TwistController::Build(Model&) { BuildKeyCurve(*curve, *this, 0, 0, 0); }
Controller* TwistController::Clone() const { return CloneWithRecords(*this); }
void TwistController::Apply(uint32_t time, Model& model) {
    const Vec3 v = valueAt(time);
    for (uint32_t target : targets) {
        SceneObject& object = model.objects[target];
        // One centroid serves both as the twist's centre and for the radius, taken before Twist
        // changes the object.
        const Vec3 c = Centroid(object);
        Twist(object, v, c, RadiusSquared(object, c));
    }
}
