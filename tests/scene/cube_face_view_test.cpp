#include <gtest/gtest.h>

#include "scene/scene_drawing.h"

namespace {

Vec3 transformPoint(const Matrix4& m, Vec3 p) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

struct FaceCase {
    int face;
    Vec3 direction;  // the face's viewing direction in the world
    Vec3 up;         // the world direction that is up on the face
};

class CubeFaceView : public testing::TestWithParam<FaceCase> {};

// Each face looks from the light along its axis of the cube map, with the
// up vector the cube map's faces are laid out with.
TEST_P(CubeFaceView, LooksAlongItsAxisFromThePosition) {
    const FaceCase& c = GetParam();
    const Vec3 p{1.5f, -2.0f, 3.0f};
    const Matrix4 view = BuildCubeFaceView(c.face, p);
    const Vec3 eye = transformPoint(view, p);
    const Vec3 ahead = transformPoint(view, p + 2.0f * c.direction);
    const Vec3 above = transformPoint(view, p + c.up);
    const Vec3 expected[3][2] = {{eye, {0, 0, 0}}, {ahead, {0, 0, 2}}, {above, {0, 1, 0}}};
    for (const auto& [actual, wanted] : expected) {
        EXPECT_NEAR(actual.x, wanted.x, 1e-5f);
        EXPECT_NEAR(actual.y, wanted.y, 1e-5f);
        EXPECT_NEAR(actual.z, wanted.z, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, CubeFaceView,
                         testing::Values(FaceCase{0, {1, 0, 0}, {0, 1, 0}}, FaceCase{1, {-1, 0, 0}, {0, 1, 0}},
                                         FaceCase{2, {0, 1, 0}, {0, 0, -1}}, FaceCase{3, {0, -1, 0}, {0, 0, 1}},
                                         FaceCase{4, {0, 0, 1}, {0, 1, 0}}, FaceCase{5, {0, 0, -1}, {0, 1, 0}}));

}  // namespace
