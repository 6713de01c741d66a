#pragma once
#include "scene/scene_object.h"

// Rigid deformations of an object's working arrays. On a group node each
// recurses into the children with the same arguments; on a mesh it sets
// `modified`. Group nodes are expected to have children.

// Mean of the working positions; for a group the mean of its children's
// centroids, each child weighted equally.
Vec3 Centroid(const SceneObject& object);
// Largest squared distance of a working position from centre (0 without
// vertices); for a group the largest over its children.
float RadiusSquared(const SceneObject& object, Vec3 centre);

void Translate(SceneObject& object, Vec3 d);
// Rotation first about X by a.x, then Y by a.y, then Z by a.z (radians),
// about centre; normals and tangent frames turn with the positions.
void RotateAbout(SceneObject& object, Vec3 a, Vec3 centre);
void ScaleAbout(SceneObject& object, Vec3 s, Vec3 centre);
// Like RotateAbout with the angles weighted per vertex by the square root of
// its distance from centre over the largest distance (radiusSquared = that
// distance squared).
void Twist(SceneObject& object, Vec3 a, Vec3 centre, float radiusSquared);

// The rotation Rz(a.z) * Ry(a.y) * Rx(a.x) on column vectors.
struct Rotation {
    float m[3][3];
};
Rotation RotationXYZ(Vec3 a);
inline Vec3 Rotate(const Rotation& r, Vec3 v) {
    return {r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z, r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
            r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z};
}
