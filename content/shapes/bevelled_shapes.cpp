/*
 * Builds bevelled boxes and swept profiles as triangles added to a MeshBuilder. bevelBox works
 * straight from two opposite corners, passing each face, edge strip and cut corner to
 * projectedPolygon, which adds the vertices and leaves the winding to facingFan. Swept shapes go
 * in stages: a cross-section and a list of path points are made first, planarPath turns the points
 * into frames, and sweep stretches the section along them. Winding is worked out from an outward
 * direction, so corners may be listed either way round.
 */
#include "bevelled_shapes.h"

#include <cmath>
#include <cstddef>

namespace {

float component(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
void setComponent(Vec3& v, int axis, float value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }
Vec3 unit(int axis, float sign) {
    Vec3 v{0, 0, 0};
    setComponent(v, axis, sign);
    return v;
}

// Triangles of a fan over vertices given in order around a flat polygon,
// wound so that the face looks along outward.
void facingFan(MeshBuilder& mesh, const std::vector<uint16_t>& ring, const std::vector<Vec3>& positions,
               Vec3 outward) {
    // The first three corners alone decide the winding, so they must not lie on one line: a zero
    // normal counts as forward whatever outward says. The fan from ring[0] also needs a convex
    // polygon.
    const Vec3 n = cross(positions[1] - positions[0], positions[2] - positions[0]);
    const bool forward = dot(n, outward) >= 0;
    for (size_t i = 1; i + 1 < ring.size(); ++i) {
        if (forward)
            mesh.triangle(ring[0], ring[i], ring[i + 1]);
        else
            mesh.triangle(ring[0], ring[i + 1], ring[i]);
    }
}

// A flat polygon with texture coordinates projected along the axis the face
// looks down most.
void projectedPolygon(MeshBuilder& mesh, const std::vector<Vec3>& corners, Vec3 outward, float repeatPerUnit) {
    // The 1e-4 margin gives ties to the lower axis despite rounding: an edge facing {1, 1, 0} is
    // projected along x, and so is a corner facing {1, 1, 1}.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(component(outward, a)) > std::fabs(component(outward, axis)) + 1e-4f) axis = a;
    // Coordinates come from position alone, so neighbouring polygons projected along the same axis
    // carry the texture on across their shared edge.
    const int uAxis = axis == 0 ? 2 : 0, vAxis = axis == 1 ? 2 : 1;
    std::vector<uint16_t> ring;
    for (Vec3 p : corners)
        ring.push_back(mesh.vertex(p, component(p, uAxis) * repeatPerUnit, -component(p, vAxis) * repeatPerUnit));
    facingFan(mesh, ring, corners, outward);
}

}  // namespace

void bevelBox(MeshBuilder& mesh, Vec3 low, Vec3 high, float bevel, float repeatPerUnit) {
    // The outer and the inset coordinate of each axis on each side.
    const auto outer = [&](int axis, float sign) { return component(sign > 0 ? high : low, axis); };
    // The sign turns the step inward on both sides: with low 0, high 10 and bevel 1 the insets are
    // 1 and 9. A bevel over half the shortest side would make them cross.
    const auto inset = [&](int axis, float sign) { return outer(axis, sign) - sign * bevel; };
    const float signs[2] = {-1, 1};
    // Corners of a quad, in order around it, over two axes.
    const float around[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

    for (int axis = 0; axis < 3; ++axis)
        for (float s : signs) {
            // The face keeps to the box's outer plane but shrinks by the bevel along these two
            // axes, leaving the gap that the edge strips fill.
            const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
            std::vector<Vec3> corners;
            for (const auto& t : around) {
                Vec3 p;
                setComponent(p, axis, outer(axis, s));
                setComponent(p, a1, inset(a1, t[0]));
                setComponent(p, a2, inset(a2, t[1]));
                corners.push_back(p);
            }
            projectedPolygon(mesh, corners, unit(axis, s), repeatPerUnit);
        }
    // Each edge joins the faces of two axes; it runs along the third.
    for (int a1 = 0; a1 < 3; ++a1)
        for (int a2 = a1 + 1; a2 < 3; ++a2) {
            // The axis numbers add up to 3, so an edge between axes 0 and 2 runs along 1.
            const int along = 3 - a1 - a2;
            for (float s1 : signs)
                for (float s2 : signs) {
                    std::vector<Vec3> corners;
                    for (const auto& t : around) {
                        // t[0] picks the face (of a1 or a2), t[1] the end.
                        Vec3 p;
                        const bool onFirst = t[0] < 0;
                        setComponent(p, a1, onFirst ? outer(a1, s1) : inset(a1, s1));
                        setComponent(p, a2, onFirst ? inset(a2, s2) : outer(a2, s2));
                        setComponent(p, along, inset(along, t[1]));
                        corners.push_back(p);
                    }
                    projectedPolygon(mesh, corners, unit(a1, s1) + unit(a2, s2), repeatPerUnit);
                }
        }
    for (float sx : signs)
        for (float sy : signs)
            for (float sz : signs) {
                // Each point is outer on one axis and inset on the other two, so it meets a corner
                // of one face; the triangle closes the hole between three edge strips.
                const Vec3 cut[3] = {{outer(0, sx), inset(1, sy), inset(2, sz)},
                                     {inset(0, sx), outer(1, sy), inset(2, sz)},
                                     {inset(0, sx), inset(1, sy), outer(2, sz)}};
                projectedPolygon(mesh, {cut[0], cut[1], cut[2]}, Vec3{sx, sy, sz}, repeatPerUnit);
            }
}

CrossSection chamferedRectangle(float width, float depth, float bevel) {
    const float w = width / 2, d = depth / 2, b = bevel;
    CrossSection p;
    // Point i starts edge i and bevel[i] describes that edge, so both lists must keep the same
    // order. With width 4, depth 2 and bevel 0.5, edge 0 runs flat from (-1.5, -1) to (1.5, -1)
    // and edge 1 cuts across to (2, -0.5).
    p.points = {{-w + b, -d}, {w - b, -d}, {w, -d + b}, {w, d - b}, {w - b, d}, {-w + b, d}, {-w, d - b}, {-w, -d + b}};
    p.bevel = {false, true, false, true, false, true, false, true};
    return p;
}

std::vector<PathPoint> arcPoints(PathPoint centre, float radiusX, float radiusY, float from, float to, int count) {
    std::vector<PathPoint> points;
    // Both ends are included: 0 to pi with count 2 gives the angles 0, pi/2 and pi. count must be
    // at least 1, since it divides.
    for (int i = 0; i <= count; ++i) {
        const float angle = from + (to - from) * i / count;
        points.push_back({centre.x + radiusX * std::cos(angle), centre.y + radiusY * std::sin(angle)});
    }
    return points;
}

std::vector<SweepFrame> planarPath(const std::vector<PathPoint>& points, bool closed, Vec3 base, Vec3 axisX,
                                   Vec3 axisY) {
    const Vec3 normal = normalised(cross(axisX, axisY));
    const auto at = [&](const PathPoint& p) { return base + p.x * axisX + p.y * axisY; };
    const size_t n = points.size();
    std::vector<SweepFrame> frames;
    float distance = 0;
    // A closed path gets an extra frame back at its first point, carrying the full length, so the
    // texture does not run back to 0 in the last cell: a unit square gives distances 0, 1, 2, 3
    // and 4. An open path needs two distinct points and a closed one three, or a tangent has no
    // length.
    for (size_t i = 0; i <= (closed ? n : n - 1); ++i) {
        const size_t here = i % n;
        // The tangent from the neighbours; a closed path wraps round.
        const size_t before = i > 0 ? (i - 1) % n : (closed ? n - 1 : 0);
        const size_t after = closed ? (i + 1) % n : (i + 1 < n ? i + 1 : n - 1);
        const Vec3 tangent = normalised(at(points[after]) - at(points[before]));
        if (i > 0) {
            const Vec3 step = at(points[here]) - at(points[(i - 1) % n]);
            distance += std::sqrt(dot(step, step));
        }
        frames.push_back({at(points[here]), normalised(cross(normal, tangent)), normal, distance});
    }
    return frames;
}

void sweep(MeshBuilder& mesh, const CrossSection& profile, const std::vector<SweepFrame>& frames, SweepEdges edges,
           bool capped, float repeatPerUnit) {
    const size_t count = profile.points.size();
    const auto place = [](const SweepFrame& f, SectionPoint p) { return f.origin + p.a * f.across + p.b * f.up; };
    float around = 0;
    for (size_t e = 0; e < count; ++e) {
        const SectionPoint p0 = profile.points[e], p1 = profile.points[(e + 1) % count];
        const float length = std::hypot(p1.a - p0.a, p1.b - p0.b);
        const bool wanted = edges == SweepEdges::kAll || (edges == SweepEdges::kBevels) == profile.bevel[e];
        if (wanted) {
            // Edges do not share vertices, which keeps the creases between them hard, while
            // successive cells along the path do.
            std::vector<uint16_t> start, end;
            for (const SweepFrame& f : frames) {
                const float v = f.distance * repeatPerUnit;
                start.push_back(mesh.vertex(place(f, p0), around * repeatPerUnit, v));
                end.push_back(mesh.vertex(place(f, p1), (around + length) * repeatPerUnit, v));
            }
            // Which way the strip faces, from its first cell and the edge's
            // middle seen from the profile's centre.
            const SweepFrame& f = frames[0];
            // One test settles the winding of the whole strip, so the profile must surround its
            // origin and there must be at least two frames.
            const Vec3 outward = place(f, {(p0.a + p1.a) / 2, (p0.b + p1.b) / 2}) - f.origin;
            const Vec3 n = cross(place(f, p1) - place(f, p0), place(frames[1], p0) - place(f, p0));
            const bool forward = dot(n, outward) >= 0;
            for (size_t k = 0; k + 1 < frames.size(); ++k) {
                const uint16_t a = start[k], b = end[k], c = end[k + 1], d = start[k + 1];
                if (forward) {
                    mesh.triangle(a, b, c);
                    mesh.triangle(a, c, d);
                } else {
                    mesh.triangle(a, c, b);
                    mesh.triangle(a, d, c);
                }
            }
        }
        // Skipped edges count too, so flats and bevels swept in separate calls get the same
        // texture coordinates as in a single one.
        around += length;
    }
    // Caps go with the flat edges, so sweeping flats and bevels separately adds them once.
    if (!capped || edges == SweepEdges::kBevels) return;
    for (int end = 0; end < 2; ++end) {
        const SweepFrame& f = end == 0 ? frames.front() : frames.back();
        const SweepFrame& inner = end == 0 ? frames[1] : frames[frames.size() - 2];
        std::vector<Vec3> corners;
        std::vector<uint16_t> ring;
        for (const SectionPoint& p : profile.points) {
            corners.push_back(place(f, p));
            ring.push_back(mesh.vertex(corners.back(), p.a * repeatPerUnit, p.b * repeatPerUnit));
        }
        facingFan(mesh, ring, corners, f.origin - inner.origin);
    }
}
