/*
 * Checks how key codes move and turn a camera held as position, forward and up, and how that state
 * is taken from a `Camera` and used for its view. The key tests work on vectors of their own. The
 * placement and reset tests write the shared free-camera globals and zero the three vectors at
 * their end, so that later tests don't start from them.
 */
#include "app/free_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/matrix_expect.h"
#include "support/scene_fixtures.h"

namespace {

struct FreeCameraState {
    Vec3 p{0, 2, 8};
    Vec3 f{0, 0, -1};
    Vec3 u{0, 1, 0};
    // ASSERT_TRUE returns only from press(): after a refused key the calling test goes on with the
    // state unchanged by this helper.
    void press(char key) { ASSERT_TRUE(moveFreeCamera(static_cast<uint32_t>(key), p, f, u)) << key; }
};

void expectVecNear(Vec3 actual, Vec3 expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

float length(Vec3 v) { return std::sqrt(dot(v, v)); }

// One press of a turning key rotates by 0.05 radians, so s is about 0.05 and c about 0.9988.
const float s = static_cast<float>(std::sin(0.05));
const float c = static_cast<float>(std::cos(0.05));

struct KeyCase {
    char key;
    Vec3 position, forward, up;
};

class FreeCameraKey : public testing::TestWithParam<KeyCase> {};

TEST_P(FreeCameraKey, MovesFromTheResetValues) {
    FreeCameraState cam;
    cam.press(GetParam().key);
    expectVecNear(cam.p, GetParam().position);
    expectVecNear(cam.f, GetParam().forward);
    expectVecNear(cam.u, GetParam().up);
}

// Q and E turn forward about up, which stays. R and F tilt both: R gives forward (0, s, -c) and up
// (0, c, s), whose dot product s * c - c * s is 0. The key becomes the test's name, so a key can
// be listed only once.
INSTANTIATE_TEST_SUITE_P(
    FreeCamera, FreeCameraKey,
    testing::Values(KeyCase{'W', {0, 2, 7.9f}, {0, 0, -1}, {0, 1, 0}}, KeyCase{'S', {0, 2, 8.1f}, {0, 0, -1}, {0, 1, 0}},
                    KeyCase{'A', {0.1f, 2, 8}, {0, 0, -1}, {0, 1, 0}}, KeyCase{'D', {-0.1f, 2, 8}, {0, 0, -1}, {0, 1, 0}},
                    KeyCase{'Q', {0, 2, 8}, {s, 0, -c}, {0, 1, 0}}, KeyCase{'E', {0, 2, 8}, {-s, 0, -c}, {0, 1, 0}},
                    KeyCase{'R', {0, 2, 8}, {0, s, -c}, {0, c, s}}, KeyCase{'F', {0, 2, 8}, {0, -s, -c}, {0, c, -s}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(1, info.param.key); });

TEST(FreeCamera, TurningBackAndForthReturnsAndStaysUnitLength) {
    FreeCameraState cam;
    cam.press('R');
    cam.press('Q');
    const Vec3 turned = cam.f;
    // 100 presses make 5 radians, and rounding adds up on the way; hence the wider tolerance on
    // the way back.
    for (int i = 0; i < 100; ++i) cam.press('Q');
    EXPECT_NEAR(length(cam.f), 1.0f, 1e-5);
    for (int i = 0; i < 100; ++i) cam.press('E');
    expectVecNear(cam.f, turned, 1e-4f);
    cam.press('Q');
    cam.press('E');
    expectVecNear(cam.f, turned, 1e-4f);
    for (int i = 0; i < 50; ++i) cam.press('F');
    EXPECT_NEAR(length(cam.f), 1.0f, 1e-5);
    EXPECT_NEAR(dot(cam.f, cam.u), 0.0f, 1e-5);
}

// Dividing a zero vector by its length would give NaN, which equals nothing and would fail here.
TEST(FreeCamera, ZeroStateStaysZero) {
    for (char key : {'W', 'S', 'A', 'D', 'Q', 'E', 'R', 'F'}) {
        Vec3 p{0, 0, 0}, f{0, 0, 0}, u{0, 0, 0};
        EXPECT_TRUE(moveFreeCamera(static_cast<uint32_t>(key), p, f, u));
        EXPECT_EQ(p, (Vec3{0, 0, 0})) << key;
        EXPECT_EQ(f, (Vec3{0, 0, 0})) << key;
        EXPECT_EQ(u, (Vec3{0, 0, 0})) << key;
    }
}

TEST(FreeCamera, OtherKeysChangeNothing) {
    FreeCameraState cam;
    // Key codes are upper case: 'w' is refused although 'W' moves.
    for (uint32_t key : {uint32_t{'X'}, uint32_t{'G'}, uint32_t{'H'}, uint32_t{0x1B}, uint32_t{'w'}}) {
        EXPECT_FALSE(moveFreeCamera(key, cam.p, cam.f, cam.u));
    }
    EXPECT_EQ(cam.p, (Vec3{0, 2, 8}));
}

// A camera at (1, 2, 3) whose side point lies off the square to its up
// direction (0, 1, 1) / sqrt 2: its view looks along (1, -1, 1) / sqrt 3
// with that up. Placed there, the free camera builds the same view, and W
// moves it 0.1 along the viewing direction.
TEST(FreeCamera, PlacedAtACameraKeepsItsViewAndMovesAlongIt) {
    Camera camera;
    // Seen from the eye, the side point is at (1, 1, 0) and the up point at (0, 1, 1); their cross
    // product (1, -1, 1) is the viewing direction.
    placeCamera(camera, {1, 2, 3}, {2, 3, 3}, {1, 3, 4});
    camera.UpdateCamera(0);
    const Matrix4 shown = camera.view;
    placeFreeCameraAt(camera);
    const float third = 1.0f / std::sqrt(3.0f), half = 1.0f / std::sqrt(2.0f);
    EXPECT_EQ(freeCameraPosition, (Vec3{1, 2, 3}));
    expectVecNear(freeCameraForward, {third, -third, third});
    expectVecNear(freeCameraUp, {0, half, half});

    freeCameraEnabled = 1;
    camera.UpdateCamera(0);
    // Switched off before the checks, so that later camera updates don't use the free camera.
    freeCameraEnabled = 0;
    expectMatrixNear(camera.view, shown);

    ASSERT_TRUE(moveFreeCamera('W', freeCameraPosition, freeCameraForward, freeCameraUp));
    expectVecNear(freeCameraPosition, {1 + 0.1f * third, 2 - 0.1f * third, 3 + 0.1f * third});
    freeCameraPosition = freeCameraForward = freeCameraUp = Vec3{0, 0, 0};
}

TEST(FreeCamera, ResetSetsPositionForwardAndUp) {
    resetFreeCamera();
    EXPECT_EQ(freeCamera.eye, (Vec3{0, 2, 8}));
    EXPECT_EQ(freeCamera.forward, (Vec3{0, 0, -1}));
    EXPECT_EQ(freeCamera.upVector, (Vec3{0, 1, 0}));
    freeCameraPosition = freeCameraForward = freeCameraUp = Vec3{0, 0, 0};
}

}  // namespace
