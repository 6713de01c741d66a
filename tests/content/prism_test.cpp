#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "painting.h"
#include "prism.h"

namespace {

using EdgeKey = std::tuple<long, long, long, long, long, long>;

long snap(float v) { return std::lround(v * 1000); }

// Every edge of a closed surface is walked once in each direction by the
// two triangles that meet there (matched by position: the faces keep
// vertices of their own).
int unmatchedEdges(const ObjectSpec& object) {
    std::map<EdgeKey, int> edges;
    for (size_t t = 0; t < object.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const Vec3 a = object.vertices[object.indices[t + k]].position;
            const Vec3 b = object.vertices[object.indices[t + (k + 1) % 3]].position;
            const EdgeKey forward{snap(a.x), snap(a.y), snap(a.z), snap(b.x), snap(b.y), snap(b.z)};
            const EdgeKey backward{snap(b.x), snap(b.y), snap(b.z), snap(a.x), snap(a.y), snap(a.z)};
            if (edges[backward] > 0)
                --edges[backward];
            else
                ++edges[forward];
        }
    int open = 0;
    for (const auto& [edge, count] : edges) open += count;
    return open;
}

// The volume enclosed, positive when every face turns outwards in the
// winding the box of the mesh builder uses.
float volume(const ObjectSpec& object) {
    float sum = 0;
    for (size_t t = 0; t < object.indices.size(); t += 3) {
        const Vec3 a = object.vertices[object.indices[t]].position, b = object.vertices[object.indices[t + 1]].position,
                   c = object.vertices[object.indices[t + 2]].position;
        sum += dot(a, cross(b, c)) / 6;
    }
    return sum;
}

ObjectSpec built(const std::vector<Point2>& outline, float depth, float bevel, const Axes& axes, int slices = 1) {
    MeshBuilder mesh;
    prism(mesh, outline, depth, bevel, axes, 1, slices);
    mesh.endSubset({kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow});
    return mesh.build();
}

float boxSign() {
    MeshBuilder mesh;
    mesh.box({-1, -1, -1}, {1, 1, 1}, 1);
    mesh.endSubset({kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow});
    return volume(mesh.build()) > 0 ? 1.0f : -1.0f;
}

TEST(Prism, ClosedAndTurnedOutwardsHowEverItStands) {
    const float sign = boxSign();
    struct Case {
        const char* name;
        std::vector<Point2> outline;
        float bevel;
        Axes axes;
        int slices;
        float minVolume, maxVolume;
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        {"sharp box", rectangleOutline(1, 0.5f), 0, Axes{}, 1, 2 * 1 * 3 - 1e-3f, 2 * 1 * 3 + 1e-3f},
        {"bevelled box along x", rectangleOutline(1, 0.5f), 0.1f, alongX({3, 1, 2}), 4, 5.5f, 6},
        {"bevelled box along y", rectangleOutline(1, 0.5f), 0.1f, alongY({0, -2, 0}), 1, 5.5f, 6},
        {"disc", circleOutline(1, 32), 0.05f, Axes{}, 3, 0.9f * pi * 3, pi * 3},
        {"gear", gearOutline(12, 1, 1.3f), 0.05f, alongX({0, 0, 0}), 2, pi * 3, pi * 1.69f * 3},
    };
    for (const Case& c : cases) {
        const ObjectSpec object = built(c.outline, 3, c.bevel, c.axes, c.slices);
        EXPECT_EQ(unmatchedEdges(object), 0) << c.name;
        const float v = sign * volume(object);
        EXPECT_GT(v, c.minVolume) << c.name;
        EXPECT_LT(v, c.maxVolume) << c.name;
    }
}

TEST(Prism, CapsCarryTheTextureOnceAcross) {
    const ObjectSpec object = built(gearOutline(16, 2, 2.5f), 1, 0.1f, Axes{});
    // The caps' triangles are those facing straight along z; walls and
    // bevels reach the caps' rims too but carry coordinates of their own.
    int capCorners = 0;
    for (size_t t = 0; t < object.indices.size(); t += 3) {
        const Vec3 a = object.vertices[object.indices[t]].position, b = object.vertices[object.indices[t + 1]].position,
                   c = object.vertices[object.indices[t + 2]].position;
        const Vec3 n = normalised(cross(b - a, c - a));
        if (std::fabs(n.z) < 0.999f) continue;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = object.vertices[object.indices[t + k]];
            ++capCorners;
            EXPECT_GE(v.uv[0][0], 0.0f);
            EXPECT_LE(v.uv[0][0], 1.0f);
            EXPECT_GE(v.uv[0][1], 0.0f);
            EXPECT_LE(v.uv[0][1], 1.0f);
        }
    }
    EXPECT_EQ(capCorners, 2 * 3 * 16 * 4);  // two fans of a triangle per outline corner
}

}  // namespace
