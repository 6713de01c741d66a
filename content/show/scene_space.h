#pragma once
#include <array>
#include <vector>

#include "imported_scene.h"
#include "scene/math3d.h"

// The one rule between a glTF scene's space and the engine's.
//
// Both have y up and the same units. The scene is right-handed and the
// engine left-handed, so a point (x, y, z) of the scene is (x, y, -z) in the
// engine: the scene's forward (-z) is the engine's +z. A transform M of the
// scene (column vectors, p' = M p) is C M C in the engine with C = diag(1, 1,
// -1), written as the engine writes matrices (row vectors, translation in the
// fourth row). Mesh vertices and normals are mirrored the same way, and
// triangles turned round so that fronts stay fronts (mesh_model.h).

using ColumnMatrix = std::array<float, 16>;  // glTF's column-major 4 x 4

Vec3 enginePoint(Float3 p);
Matrix4 engineMatrix(const ColumnMatrix& m);

// The node's matrix relative to its parent: its matrix, or T x R x S.
ColumnMatrix localMatrix(const ImportedTransform& t);
ColumnMatrix operator*(const ColumnMatrix& a, const ColumnMatrix& b);

// Every node's matrix in the scene's space at rest (without animations),
// given each node's matrix relative to its parent.
std::vector<ColumnMatrix> worldMatrices(const ImportedScene& scene, const std::vector<ColumnMatrix>& local);
std::vector<ColumnMatrix> restWorldMatrices(const ImportedScene& scene);
