#pragma once
#include "scene/scene_object.h"

// Placement of the vertices bound to an object's path and lathe curve trees.
// On a group node each works on the children in order. All three work on the
// working arrays and allocate nothing.

// Every path-bound vertex at its record's point of the path (framed trees:
// at its radius around the path, turned about the tangent), then
// RecomputeNormals.
void FollowPath(SceneObject& object);
// Every lathe-bound vertex (param not -1.0) revolved about the lathe axis
// through its pivot; the path records' offsets follow the new positions.
// Then RecomputeNormals.
void RevolveLathe(SceneObject& object);
// Smooth normals from the triangles of each vertex, and the tangent frames
// triangle by triangle as at load.
void RecomputeNormals(SceneObject& object);
