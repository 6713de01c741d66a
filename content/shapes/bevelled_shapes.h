#pragma once
#include <vector>

#include "mesh_builder.h"

// Solids with bevelled edges: boxes, and convex profiles swept along paths
// (bars, rings, arches, the strokes of letters). Every face is wound so that
// it faces away from the solid's inside; flat faces get their own vertices,
// so each keeps its own normal, while a sweep shares the vertices along its
// path, so a curved sweep shades smoothly along its length.

// A box whose twelve edges are cut at 45 degrees, bevel deep, and whose
// corners are cut by triangles. Texture coordinates are projected along
// the axis each face looks down, repeatPerUnit times per unit.
void bevelBox(MeshBuilder& mesh, Vec3 low, Vec3 high, float bevel, float repeatPerUnit);

// A convex closed outline in a plane, anticlockwise or clockwise, around
// (0, 0); a runs along a frame's `across` direction, b along its `up`.
struct SectionPoint {
    float a, b;
};
struct CrossSection {
    std::vector<SectionPoint> points;
    // Per edge (point i to i + 1): true for a bevel, false for a flat side.
    std::vector<bool> bevel;
};
// A width x depth rectangle with its corners cut bevel deep.
CrossSection chamferedRectangle(float width, float depth, float bevel);

// Where the profile stands at one point of a path: its centre, the
// directions its a and b axes run, and the distance along the path.
struct SweepFrame {
    Vec3 origin;
    Vec3 across;
    Vec3 up;
    float distance;
};
struct PathPoint {
    float x, y;
};
// Frames through points of a plane spanned by axisX and axisY around base;
// the profile's a axis lies in the plane, across the path, and its b axis
// along the plane's normal. The points of a closed path do not repeat its
// first point; the last frame returns there.
std::vector<SweepFrame> planarPath(const std::vector<PathPoint>& points, bool closed, Vec3 base, Vec3 axisX,
                                   Vec3 axisY);
// count + 1 points of an ellipse arc around centre, from one angle to another
// (radians, anticlockwise from +x).
std::vector<PathPoint> arcPoints(PathPoint centre, float radiusX, float radiusY, float from, float to, int count);

enum class SweepEdges { kAll, kFlat, kBevels };
// The sides of the profile along the frames: those edges that `edges`
// selects. Texture u runs around the profile and v along the path,
// repeatPerUnit times per unit. capped closes both ends with flat caps
// (part of the flat edges' subset).
void sweep(MeshBuilder& mesh, const CrossSection& profile, const std::vector<SweepFrame>& frames, SweepEdges edges,
           bool capped, float repeatPerUnit);
