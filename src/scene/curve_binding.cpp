#include "scene/curve_binding.h"

#include <cmath>

#include "scene/curve.h"
#include "scene/curve_sampler.h"

namespace {

Vec3 vec3(const float v[3]) { return {v[0], v[1], v[2]}; }

Vec3 pointOf(CurveSampler& sampler, const CurveNode& node, double t) {
    float p[3];
    sampler.Point(node, t, p);
    return vec3(p);
}

float length(Vec3 v) { return std::sqrt(dot(v, v)); }

}  // namespace

namespace {

// The curve point (and for framed trees the frame) of a record's node and
// param. Vertices of one ring of a tube or a lathe share them, so the last
// one evaluated is kept and reused while node and param stay the same.
struct PathPoint {
    const CurveNode* node = nullptr;
    float param = 0.0f;
    Vec3 c{0, 0, 0};
    Vec3 t{0, 0, 0};  // framed: unit tangent
    Vec3 n{0, 0, 0};  // framed: unit normal, normalise(S x t)

    bool holds(const CurveNode* other, float otherParam) const { return node == other && param == otherParam; }
};

}  // namespace

void FollowPath(SceneObject& object) {
    if (object.isGroup) {
        for (SceneObject* child : object.children) FollowPath(*child);
        return;
    }
    object.modified = 1;
    if (object.pathRecords.empty()) return;
    PathPoint point;
    CurveSampler curve, side;
    for (uint32_t v = 0; v < object.vertexCount; ++v) {
        const VertexAnimRecord& r = object.pathRecords[v];
        const CurveNode* node = EvaluationNode(r);
        const bool framed = r.curve->mode == 2;  // the root decides, also for branches
        if (!point.holds(node, r.param)) {
            point.node = node;
            point.param = r.param;
            if (framed) {
                float c[3], slope[3];
                curve.PointAndSlope(*node, r.param, c, slope);
                point.c = vec3(c);
                point.t = normalize(vec3(slope));
                const Vec3 s = pointOf(side, *node->side, r.param) - point.c;
                point.n = normalize(cross(s, point.t));
            } else {
                point.c = pointOf(curve, *node, r.param);
            }
        }
        Vec3& position = object.workingVertices[v].position;
        if (!framed) {
            position = point.c - r.offset;
            continue;
        }
        // n turned about t by the vertex's angle: cosTerm = 1 - cos, sinTerm = sin.
        const Vec3 tn = cross(point.t, point.n);
        const Vec3 m = point.n + r.sinTerm * tn + r.cosTerm * cross(point.t, tn);
        position = point.c - r.offset.x * m;
    }
    RecomputeNormals(object);
}

void RevolveLathe(SceneObject& object) {
    if (object.isGroup) {
        for (SceneObject* child : object.children) RevolveLathe(*child);
        return;
    }
    object.modified = 1;
    if (object.latheRecords.empty()) return;
    Vec3 a;
    object.latheRecords[0].curve->GetAxis(&a.x, &a.y, &a.z);
    a = normalize(a);
    const bool hasPath = !object.pathRecords.empty();
    PathPoint point;
    CurveSampler curve;
    for (uint32_t v = 0; v < object.vertexCount; ++v) {
        const VertexAnimRecord& r = object.latheRecords[v];
        if (r.param == -1.0f) continue;
        const CurveNode* node = EvaluationNode(r);
        if (!point.holds(node, r.param)) {
            point.node = node;
            point.param = r.param;
            point.c = pointOf(curve, *node, r.param);
        }
        const Vec3 d = point.c - r.pivot;
        const Vec3 ad = cross(a, d);
        const Vec3 q = r.pivot + d + r.sinTerm * ad + (1.0f - r.cosTerm) * cross(a, ad);
        Vec3& position = object.workingVertices[v].position;
        position = q - r.offset;
        if (!hasPath) continue;
        // The path point moves the vertex by its displacement from `reference`
        // (plain) or keeps it at its current distance from the path (framed).
        VertexAnimRecord& p = object.pathRecords[v];
        p.offset = p.reference - position;
        if (p.curve->mode == 2) p.offset.x = length(p.offset);
    }
    RecomputeNormals(object);
}
