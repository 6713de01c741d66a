#pragma once
#include <functional>

#include "mesh_builder.h"

// A round tube along a curve, such as a cable: rings + 1 rings of segments + 1
// vertices (the seam repeats), ring k at centre(k / rings). Texture u runs
// around, v along. The curve must not double back on itself, and reference
// must never lie along it: the rings keep their seams on its side.
void tubeAlong(MeshBuilder& mesh, const std::function<Vec3(float t)>& centre, float radius, int rings, int segments,
               Vec3 reference, float uRepeat, float vRepeat);

// A cubic Bezier curve from p0 to p3 with the handles p1 and p2.
Vec3 bezier(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);
