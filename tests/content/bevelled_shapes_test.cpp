#include "bevelled_shapes.h"
#include "painting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

struct Solid {
    ObjectSpec object;
    Vec3 p(size_t corner) const { return object.vertices[object.indices[corner]].position; }
    size_t triangles() const { return object.indices.size() / 3; }
    // The face normal the loader computes, not normalised.
    Vec3 faceNormal(size_t t) const { return cross(p(3 * t + 1) - p(3 * t), p(3 * t + 2) - p(3 * t)); }
    Vec3 faceCentre(size_t t) const { return (1.0f / 3) * (p(3 * t) + p(3 * t + 1) + p(3 * t + 2)); }
    // The enclosed volume by the divergence theorem: positive, and equal to
    // the solid's, only when the surface is closed and faces outwards.
    double volume() const {
        double sum = 0;
        for (size_t t = 0; t < triangles(); ++t) sum += dot(p(3 * t), cross(p(3 * t + 1), p(3 * t + 2)));
        return sum / 6;
    }
};

Solid built(const std::function<void(MeshBuilder&)>& shape) {
    MeshBuilder mesh;
    shape(mesh);
    mesh.endSubset(Look{kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow});
    return {mesh.build()};
}

// Every face looks away from the point its solid is built around.
void expectFacesOutwards(const Solid& solid, const std::function<Vec3(Vec3)>& inside) {
    for (size_t t = 0; t < solid.triangles(); ++t) {
        const Vec3 c = solid.faceCentre(t);
        EXPECT_GT(dot(solid.faceNormal(t), c - inside(c)), 0) << "triangle " << t;
    }
}

TEST(BevelBox, IsClosedFacesOutwardsAndLosesTheCutEdgesAndCorners) {
    struct Case {
        Vec3 low, high;
        float bevel;
    };
    for (const Case& c : {Case{{0, 0, 0}, {1, 1, 1}, 0.1f}, Case{{-2, 1, -0.5f}, {1, 5, 0.5f}, 0.2f}}) {
        const Solid box = built([&](MeshBuilder& m) { bevelBox(m, c.low, c.high, c.bevel, 1); });
        const Vec3 size = c.high - c.low, centre = 0.5f * (c.low + c.high);
        EXPECT_EQ(box.triangles(), 6u * 2 + 12 * 2 + 8);
        expectFacesOutwards(box, [&](Vec3) { return centre; });
        const double b = c.bevel;
        const double edges = 4 * ((size.x - 2 * b) + (size.y - 2 * b) + (size.z - 2 * b));
        const double expected = double(size.x) * size.y * size.z - b * b / 2 * edges - 8 * (5.0 / 6) * b * b * b;
        EXPECT_NEAR(box.volume(), expected, 1e-4);
    }
}

TEST(Sweep, StraightCappedBarEnclosesProfileAreaTimesLength) {
    const CrossSection profile = chamferedRectangle(0.4f, 0.3f, 0.05f);
    const double area = 0.4 * 0.3 - 4 * 0.05 * 0.05 / 2;
    const auto frames = planarPath({{0, 0}, {0, 1}, {0, 2.5f}}, false, {1, 2, 3}, {1, 0, 0}, {0, 1, 0});
    const Solid bar = built([&](MeshBuilder& m) { sweep(m, profile, frames, SweepEdges::kAll, true, 1); });
    EXPECT_NEAR(bar.volume(), area * 2.5, 1e-4);
    // The bar's axis runs from y 2 to 4.5 at x 1, z 3; a point on it a
    // little inside each cap.
    expectFacesOutwards(bar, [](Vec3 c) { return Vec3{1, std::clamp(c.y, 2.1f, 4.4f), 3}; });
}

TEST(Sweep, ClosedRingFacesAwayFromItsPathAndSplitsIntoFlatSidesAndBevels) {
    const CrossSection profile = chamferedRectangle(0.3f, 0.5f, 0.08f);
    // 48 points round the circle, the first not repeated.
    const auto frames = planarPath(arcPoints({0, 0}, 2, 2, 0, 6.2831853f * 47 / 48, 47), true, {0, 0, 0},
                                   {1, 0, 0}, {0, 0, 1});
    ASSERT_EQ(frames.size(), 49u);  // the first point again closes the ring
    // Around the ring in the xz plane: the nearest point of the path is on
    // the circle of radius 2 at the face's height 0.
    const auto nearestOnPath = [](Vec3 c) {
        const float r = std::hypot(c.x, c.z);
        return Vec3{2 * c.x / r, 0, 2 * c.z / r};
    };
    const Solid all = built([&](MeshBuilder& m) { sweep(m, profile, frames, SweepEdges::kAll, false, 1); });
    expectFacesOutwards(all, nearestOnPath);
    const Solid flat = built([&](MeshBuilder& m) { sweep(m, profile, frames, SweepEdges::kFlat, false, 1); });
    const Solid bevels = built([&](MeshBuilder& m) { sweep(m, profile, frames, SweepEdges::kBevels, false, 1); });
    EXPECT_EQ(flat.triangles() + bevels.triangles(), all.triangles());
    EXPECT_EQ(bevels.triangles(), 4u * 48 * 2);
    // A ring encloses (nearly, for its polygon) the profile's area times the
    // circumference of its path.
    const double area = 0.3 * 0.5 - 4 * 0.08 * 0.08 / 2;
    EXPECT_NEAR(all.volume(), area * 2 * M_PI * 2, 0.01 * area * 2 * M_PI * 2);
}

}  // namespace
