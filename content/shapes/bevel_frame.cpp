#include "bevel_frame.h"

#include <array>
#include <cmath>

namespace {

// A point of the frame's cross-section: how far out from the opening's edge
// and how far in front of the back plane.
struct Section {
    float out;
    float front;
};

// Corner c (0 top left, clockwise as seen from the front) of the rectangle
// grown by `out` round the opening, `front` before the back plane.
Vec3 corner(const FrameShape& f, int c, Section s) {
    const float x = f.width / 2 + s.out, y = f.height / 2 + s.out;
    static constexpr std::array<float, 4> kSignX{-1, 1, 1, -1}, kSignY{1, 1, -1, -1};
    return f.centre + Vec3{kSignX[c % 4] * x, kSignY[c % 4] * y, -s.front};
}

// The outward direction of side c, from corner c to corner c + 1.
Vec3 sideOutward(int c) {
    static constexpr std::array<Vec3, 4> kOut{Vec3{0, 1, 0}, Vec3{1, 0, 0}, Vec3{0, -1, 0}, Vec3{-1, 0, 0}};
    return kOut[c];
}

}  // namespace

void bevelFrame(MeshBuilder& mesh, const FrameShape& f, float repeatPerUnit) {
    const float d = f.depth, b = f.bevel, w = f.border;
    // Round the section from the inner back edge over the front to the outer
    // back edge; the back itself is left open against what the frame stands on.
    const std::array<Section, 6> section{Section{0, 0}, {0, d - b}, {b, d}, {w - b, d}, {w, d - b}, {w, 0}};
    for (int c = 0; c < 4; ++c) {
        for (size_t i = 0; i + 1 < section.size(); ++i) {
            const Section s0 = section[i], s1 = section[i + 1];
            // The section runs clockwise in the (out, front) plane, so its
            // outward normal is its direction turned a quarter back: (-dFront, dOut).
            const float dOut = s1.out - s0.out, dFront = s1.front - s0.front;
            const Vec3 outward = -dFront * sideOutward(c) + Vec3{0, 0, -dOut};
            const Vec3 a = corner(f, c, s0), bb = corner(f, c + 1, s0), cc = corner(f, c + 1, s1), dd = corner(f, c, s1);
            const float along = std::sqrt(dot(bb - a, bb - a)) * repeatPerUnit;
            const float across = std::sqrt(dot(dd - a, dd - a)) * repeatPerUnit;
            if (dot(cross(bb - a, cc - a), outward) > 0)
                mesh.quad(a, bb, cc, dd, along, across);
            else
                mesh.quad(dd, cc, bb, a, along, across);
        }
    }
}
