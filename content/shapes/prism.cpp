#include "prism.h"

#include <algorithm>
#include <cmath>

namespace {

Vec3 place(const Axes& axes, Point2 p, float z) { return axes.origin + p.x * axes.x + p.y * axes.y + z * axes.z; }

float length(Point2 p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// The outward normal of the edge from a to b of a counter-clockwise outline.
Point2 edgeNormal(Point2 a, Point2 b) {
    const Point2 n{b.y - a.y, a.x - b.x};
    const float l = length(n);
    return l > 0 ? Point2{n.x / l, n.y / l} : Point2{0, 0};
}

// The outline moved inwards by `by`: each corner along the mean of its two
// edge normals, far enough that both edges move by `by` (mitre), limited
// at sharp corners.
std::vector<Point2> inset(const std::vector<Point2>& outline, float by) {
    const size_t n = outline.size();
    std::vector<Point2> result(n);
    for (size_t i = 0; i < n; ++i) {
        const Point2 prev = outline[(i + n - 1) % n], here = outline[i], next = outline[(i + 1) % n];
        const Point2 n1 = edgeNormal(prev, here), n2 = edgeNormal(here, next);
        Point2 m{n1.x + n2.x, n1.y + n2.y};
        const float l = length(m);
        m = l > 0 ? Point2{m.x / l, m.y / l} : n1;
        const float d = by / std::max(m.x * n1.x + m.y * n1.y, 0.3f);
        result[i] = {here.x - d * m.x, here.y - d * m.y};
    }
    return result;
}

// A band of quads between two rings of the outline (points and their z),
// from the ring nearer -z to the one nearer +z; u follows the outline.
void band(MeshBuilder& mesh, const Axes& axes, const std::vector<Point2>& near, float nearZ,
          const std::vector<Point2>& far, float farZ, const std::vector<float>& u, float uvPerUnit) {
    const size_t n = near.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const float u0 = u[i] * uvPerUnit, u1 = u[i + 1] * uvPerUnit;
        const uint16_t a = mesh.vertex(place(axes, near[i], nearZ), u0, nearZ * uvPerUnit);
        const uint16_t b = mesh.vertex(place(axes, near[j], nearZ), u1, nearZ * uvPerUnit);
        const uint16_t c = mesh.vertex(place(axes, far[j], farZ), u1, farZ * uvPerUnit);
        const uint16_t d = mesh.vertex(place(axes, far[i], farZ), u0, farZ * uvPerUnit);
        mesh.triangle(a, b, c);
        mesh.triangle(a, c, d);
    }
}

// A cap fanned from the local origin; front = the cap at -z, seen from -z.
void cap(MeshBuilder& mesh, const Axes& axes, const std::vector<Point2>& ring, float z, float radius, bool front) {
    const auto uvOf = [&](Point2 p) { return Point2{0.5f + 0.5f * p.x / radius, 0.5f - 0.5f * p.y / radius}; };
    const uint16_t centre = mesh.vertex(place(axes, {0, 0}, z), 0.5f, 0.5f);
    const auto first = static_cast<uint16_t>(centre + 1);
    for (Point2 p : ring) {
        const Point2 uv = uvOf(p);
        mesh.vertex(place(axes, p, z), uv.x, uv.y);
    }
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const auto a = static_cast<uint16_t>(first + i), b = static_cast<uint16_t>(first + (i + 1) % n);
        if (front)
            mesh.triangle(centre, b, a);
        else
            mesh.triangle(centre, a, b);
    }
}

}  // namespace

Axes alongX(Vec3 origin) { return {origin, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}}; }
Axes alongY(Vec3 origin) { return {origin, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}}; }

void prism(MeshBuilder& mesh, const std::vector<Point2>& outline, float depth, float bevel, const Axes& axes,
           float uvPerUnit, int slices) {
    const float half = depth / 2, wallHalf = half - bevel;
    std::vector<float> along{0};
    float radius = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point2 a = outline[i], b = outline[(i + 1) % outline.size()];
        along.push_back(along.back() + length({b.x - a.x, b.y - a.y}));
        radius = std::max(radius, length(a));
    }
    const std::vector<Point2> top = bevel > 0 ? inset(outline, bevel) : outline;
    for (int s = 0; s < slices; ++s) {
        const float z0 = -wallHalf + 2 * wallHalf * s / slices, z1 = -wallHalf + 2 * wallHalf * (s + 1) / slices;
        band(mesh, axes, outline, z0, outline, z1, along, uvPerUnit);
    }
    if (bevel > 0) {
        band(mesh, axes, top, -half, outline, -wallHalf, along, uvPerUnit);
        band(mesh, axes, outline, wallHalf, top, half, along, uvPerUnit);
    }
    cap(mesh, axes, top, -half, radius, true);
    cap(mesh, axes, top, half, radius, false);
}

std::vector<Point2> circleOutline(float radius, int segments) {
    std::vector<Point2> points;
    for (int i = 0; i < segments; ++i) {
        const float a = 6.2831853f * i / segments;
        points.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return points;
}

std::vector<Point2> rectangleOutline(float w, float h) { return {{w, -h}, {w, h}, {-w, h}, {-w, -h}}; }

std::vector<Point2> gearOutline(int teeth, float rootRadius, float tipRadius, float turnTeeth) {
    const float pitch = 6.2831853f / teeth;
    // A tooth spans half the pitch at the pitch circle; its flanks lean in
    // so that the tip is narrower than the root.
    const float rootHalf = 0.3f * pitch, tipHalf = 0.17f * pitch;
    const auto at = [](float r, float a) { return Point2{r * std::cos(a), r * std::sin(a)}; };
    std::vector<Point2> points;
    for (int t = 0; t < teeth; ++t) {
        const float centre = pitch * (t + turnTeeth);
        points.push_back(at(rootRadius, centre - rootHalf));
        points.push_back(at(tipRadius, centre - tipHalf));
        points.push_back(at(tipRadius, centre + tipHalf));
        points.push_back(at(rootRadius, centre + rootHalf));
    }
    return points;
}
