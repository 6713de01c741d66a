/*
 * Checks the matrices a Camera builds from its animated points and how they reach the shaders and
 * the device. The tests place the eye, the side point and the up point, call UpdateCamera to
 * derive eye, view and projection, and then read the fields or call the methods that pass the
 * matrices on. Render size, free camera and the set-transform hook are globals, so the fixture or
 * the test puts them into a known state. Matrices act on row vectors, with the translation in row
 * 3.
 */
#include "scene/camera.h"

#include "render/device.h"
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/camera_device.h"
#include "support/matrix_expect.h"
#include "support/scene_fixtures.h"

namespace {

// Takes v as a row vector with w = 1 and drops the resulting w. That fits a view matrix, but not a
// projection, whose result would still need the divide.
Vec3 transformPoint(Vec3 v, const Matrix4& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

// SetUp sets the render size for each test because one test changes it and the projection depends
// on it. The free camera is a global that outlives the fixture, so TearDown clears it to keep it
// out of later tests.
class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        renderWidth = kScreenWidth;
        renderHeight = kScreenHeight;
        freeCameraEnabled = 0;
    }
    void TearDown() override {
        freeCameraEnabled = 0;
        freeCamera.eye = freeCamera.forward = freeCamera.upVector = Vec3{0, 0, 0};
    }
    Camera camera;
};

TEST_F(CameraTest, DefaultAxisPointsGiveTheIdentityView) {
    // Side and up are points, not directions. The axes are side - eye = (1, 0, 0) and up - eye =
    // (0, 1, 0), and their cross product (0, 0, 1) is the viewing axis.
    placeCamera(camera, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    camera.UpdateCamera(0);
    expectMatrixNear(camera.view, identityMatrix());
    expectMatrixNear(camera.world, identityMatrix());
}

TEST_F(CameraTest, SidePointAlongZLooksAlongMinusX) {
    // The side axis (0, 0, 1) crossed with the up axis (0, 1, 0) gives the viewing axis (-1, 0,
    // 0).
    placeCamera(camera, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    camera.UpdateCamera(0);
    // A point ahead on -X lands on the view's +Z axis; +Y stays up.
    const Vec3 ahead = transformPoint({-5, 0, 0}, camera.view);
    EXPECT_NEAR(ahead.x, 0, 1e-6);
    EXPECT_NEAR(ahead.y, 0, 1e-6);
    EXPECT_NEAR(ahead.z, 5, 1e-6);
    EXPECT_NEAR(transformPoint({0, 2, 0}, camera.view).y, 2, 1e-6);
}

TEST_F(CameraTest, ViewMovesTheEyeToTheOrigin) {
    placeCamera(camera, {1, 2, 3}, {2, 2, 3}, {1, 3, 3});
    camera.UpdateCamera(0);
    EXPECT_EQ(camera.eye, (Vec3{1, 2, 3}));
    const Vec3 origin = transformPoint({1, 2, 3}, camera.view);
    EXPECT_NEAR(origin.x, 0, 1e-6);
    EXPECT_NEAR(origin.y, 0, 1e-6);
    EXPECT_NEAR(origin.z, 0, 1e-6);
    EXPECT_NEAR(transformPoint({1, 2, 10}, camera.view).z, 7, 1e-6);
}

TEST_F(CameraTest, ProjectionOfA1024By768Area) {
    placeCamera(camera, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    camera.UpdateCamera(0);
    // 1 + sqrt(2) is the cotangent of 22.5 degrees, so the vertical field of view is 45 degrees.
    // The horizontal scale is that value times 768 / 1024 = 0.75.
    const double h = 1 + std::sqrt(2.0);
    const Matrix4& p = camera.projection;
    EXPECT_NEAR(p.m[1][1], h, 1e-5);
    EXPECT_NEAR(p.m[0][0], 0.75 * h, 1e-5);
    // These two entries are far / (far - near) and -near * far / (far - near) for near = 0.01 and
    // far = 1000.
    EXPECT_NEAR(p.m[2][2], 1000 / 999.99, 1e-6);
    EXPECT_NEAR(p.m[3][2], -10 / 999.99, 1e-7);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    EXPECT_EQ(p.m[0][1], 0.0f);
    EXPECT_EQ(p.m[3][0], 0.0f);

    // The new size takes effect at the next UpdateCamera. A square area has aspect 1, so both
    // scales become h.
    renderWidth = 512;
    renderHeight = 512;
    camera.UpdateCamera(0);
    EXPECT_NEAR(camera.projection.m[0][0], h, 1e-5);
}

TEST_F(CameraTest, FreeCameraReplacesTheViewButNotTheAnimatedEye) {
    placeCamera(camera, {4, 5, 6}, {5, 5, 6}, {4, 6, 6});
    freeCamera.eye = {0, 2, 8};
    freeCamera.forward = {0, 0, -1};
    freeCamera.upVector = {0, 1, 0};
    freeCameraEnabled = 1;
    camera.UpdateCamera(0);
    EXPECT_EQ(camera.eye, (Vec3{4, 5, 6}));
    Matrix4 expected;
    // The look-at target is eye + forward: (0, 2, 8) + (0, 0, -1) = (0, 2, 7).
    BuildLookAt(&expected, {0, 2, 8}, {0, 2, 7}, {0, 1, 0});
    expectMatrixNear(camera.view, expected);
    const Vec3 ahead = transformPoint({0, 2, 3}, camera.view);
    EXPECT_NEAR(ahead.z, 5, 1e-6);
    EXPECT_NEAR(ahead.x, 0, 1e-6);

    // With the free camera off, the next update returns to the animated points: unit axes, and a
    // translation of minus the eye.
    freeCameraEnabled = 0;
    camera.UpdateCamera(0);
    expectMatrixNear(camera.view, Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-4, -5, -6, 1}}});
}

TEST_F(CameraTest, EyeFollowsTheCurveAndHoldsPastItsLength) {
    Camera moving;
    moving.curve->AddKey(0, 0, 0, 0, 0, 0, 0);
    moving.curve->AddKey(10, 0, 0, 0, 0, 0, 1000);
    moving.curve->CreateSideCurve();
    moving.curve->side->AddKey(1, 0, 0, 0, 0, 0, 0);
    moving.curve->CreateUpCurve();
    moving.curve->up->AddKey(0, 1, 0, 0, 0, 0, 0);
    moving.UpdateCamera(500);
    EXPECT_NEAR(moving.eye.x, 5, 1e-5);
    // 1001 is just past the last key at 1000. The much later time must give exactly the same x, so
    // the curve neither wraps nor extrapolates.
    moving.UpdateCamera(1001);
    const float atLength = moving.eye.x;
    moving.UpdateCamera(60000);
    EXPECT_EQ(moving.eye.x, atLength);
}

TEST_F(CameraTest, CoincidingPointsGiveZeroRowsNotInfinities) {
    // Both axes have length zero here, and normalising them must give zeros rather than a division
    // by zero.
    placeCamera(camera, {1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    camera.UpdateCamera(0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(camera.view.m[i][j], 0.0f);
    EXPECT_EQ(camera.view.m[3][3], 1.0f);
}

TEST_F(CameraTest, MissingCompanionsGiveADegenerateView) {
    // No side or up curve is created. The eye still comes from the main curve, while the axes have
    // nothing to be built from.
    camera.curve->AddKey(1, 2, 3, 0, 0, 0, 0);
    camera.UpdateCamera(0);
    EXPECT_EQ(camera.eye, (Vec3{1, 2, 3}));
    EXPECT_EQ(camera.view.m[0][0], 0.0f);
}

TEST_F(CameraTest, ShaderMatricesAreTransposedAndRepeatable) {
    placeCamera(camera, {1, 2, 3}, {1, 2, 4}, {1, 3, 3});
    camera.UpdateCamera(0);
    // Taken before UpdateShaderMatrices. The world is the identity here, so the product needs only
    // view and projection.
    const Matrix4 expected = transpose(camera.view * camera.projection);
    camera.UpdateShaderMatrices();
    expectMatrixNear(camera.worldViewProjectionT, expected);
    camera.UpdateShaderMatrices();  // the identity world transposes to itself
    expectMatrixNear(camera.worldViewProjectionT, expected);

    const Matrix4 translate{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {7, 8, 9, 1}}};
    camera.SetWorldMatrix(translate);
    // The stored world is left transposed, while the combined matrix is built from the
    // untransposed one in the order world, view, projection.
    expectMatrixNear(camera.world, transpose(translate));
    expectMatrixNear(camera.worldViewProjectionT, transpose(translate * camera.view * camera.projection), 1e-5f);
}

struct RecordedTransform {
    TransformState state;
    Matrix4 matrix;
};
// At namespace scope because the recording lambda must convert to a plain function pointer and so
// can't capture anything.
std::vector<RecordedTransform> recorded;

TEST_F(CameraTest, DeviceGetsProjectionThenViewThenWorld) {
    const SetTransformFunction installed = cameraSetTransform;
    recorded.clear();
    cameraSetTransform = [](TransformState state, const Matrix4& matrix) { recorded.push_back({state, matrix}); };
    placeCamera(camera, {0, 0, -5}, {1, 0, -5}, {0, 1, -5});
    camera.UpdateCamera(0);
    camera.ApplyViewProjection();
    camera.ApplyWorld();
    const Matrix4 placement{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 1, 1, 1}}};
    camera.SetWorldMatrix(placement);
    // Put back before the assertions, since a failing ASSERT_EQ returns at once and would leave
    // the recorder installed for later tests.
    cameraSetTransform = installed;

    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0].state, TransformState::Projection);
    expectMatrixNear(recorded[0].matrix, camera.projection);
    EXPECT_EQ(recorded[1].state, TransformState::View);
    expectMatrixNear(recorded[1].matrix, camera.view);
    EXPECT_EQ(recorded[2].state, TransformState::World);
    expectMatrixNear(recorded[2].matrix, identityMatrix());
    EXPECT_EQ(recorded[3].state, TransformState::World);
    expectMatrixNear(recorded[3].matrix, placement);  // set before the shader transpose
}

TEST_F(CameraTest, SavedMatricesComeBack) {
    placeCamera(camera, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    camera.UpdateCamera(0);
    camera.UpdateShaderMatrices();
    const Camera* c = &camera;
    const Matrix4 before[4] = {c->world, c->view, c->projection, c->worldViewProjectionT};
    camera.SaveCameraMatrices();
    // Overwrites the view, the projection and, through SetWorldMatrix, the world and combined
    // matrices, so each of the four has to be restored. The tolerance of 0 below asks for exact
    // copies.
    BuildLookAt(&camera.view, {3, 3, 3}, {0, 0, 0}, {0, 1, 0});
    BuildPerspectiveFov(&camera.projection, 1.5f, 1.0f, 0.1f, 10.0f);
    camera.SetWorldMatrix(Matrix4{{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
    camera.RestoreCameraMatrices();
    const Matrix4 after[4] = {c->world, c->view, c->projection, c->worldViewProjectionT};
    for (int i = 0; i < 4; ++i) expectMatrixNear(after[i], before[i], 0.0f);
}

}  // namespace
