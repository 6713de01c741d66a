/*
 * Turns a camera's curves into matrices for the fixed-function device and the vertex shaders.
 * UpdateCamera comes first: it samples the curves and builds projection, view and world, which the
 * Apply methods send through cameraSetTransform and UpdateShaderMatrices multiplies together. The
 * render size and the free camera are globals shared by all cameras.
 */
#include "scene/camera.h"

#include <cmath>

#include "render/device.h"
#include "scene/camera_device.h"

uint32_t renderWidth = kScreenWidth;
uint32_t renderHeight = kScreenHeight;

Camera freeCamera;
uint8_t freeCameraEnabled = 0;

namespace {

Vec3 evaluatePoint(const CurveNode& node, double t) {
    return {node.EvaluateChannel(t, node.keysX), node.EvaluateChannel(t, node.keysY),
            node.EvaluateChannel(t, node.keysZ)};
}

// An axis point; a camera without that companion gets the eye itself, whose
// zero direction gives a degenerate view like coinciding points do.
Vec3 evaluateAxisPoint(const CurveNode* companion, double t, Vec3 eye) {
    return companion != nullptr ? evaluatePoint(*companion, t) : eye;
}
}  // namespace

void BuildPerspectiveFov(Matrix4* out, float fov, float aspect, float zn, float zf) {
    // With fov pi/4, h is about 2.414; an aspect of 4/3 then gives m[0][0] about 1.811.
    const float h = std::cos(fov / 2) / std::sin(fov / 2);
    *out = Matrix4{};
    out->m[0][0] = h / aspect;
    out->m[1][1] = h;
    // With m[3][2] this maps depth zn to 0 and zf to 1 after the division by w, which m[2][3] sets
    // to the view-space z.
    out->m[2][2] = zf / (zf - zn);
    out->m[2][3] = 1.0f;
    out->m[3][2] = zn * zf / (zn - zf);
}

void BuildLookAt(Matrix4* out, Vec3 eye, Vec3 at, Vec3 up) {
    const Vec3 z = normalize(at - eye);
    // The operand order makes the basis left-handed; swapping it would mirror the picture.
    const Vec3 x = normalize(cross(up, z));
    const Vec3 y = cross(z, x);
    *out = Matrix4{{{x.x, y.x, z.x, 0.0f},
                    {x.y, y.y, z.y, 0.0f},
                    {x.z, y.z, z.z, 0.0f},
                    {-dot(x, eye), -dot(y, eye), -dot(z, eye), 1.0f}}};
}

Camera::Camera() : curve(NewCurve()), eye{}, forward{}, upVector{} {}

Camera::~Camera() { DeleteCurve(curve); }

void Camera::UpdateCamera(uint32_t time) {
    BuildPerspectiveFov(&projection, kCameraFieldOfView,
                        static_cast<float>(renderWidth) / static_cast<float>(renderHeight), kCameraNearPlane,
                        kCameraFarPlane);
    // A float holds whole milliseconds exactly up to 16,777,216, about 4.6 hours.
    const double t = static_cast<float>(time);
    eye = evaluatePoint(*curve, t);
    const Vec3 sidePoint = evaluateAxisPoint(curve->side, t, eye);
    const Vec3 upPoint = evaluateAxisPoint(curve->up, t, eye);
    Vec3 upDir = normalize(upPoint - eye);
    const Vec3 sideDir = normalize(sidePoint - eye);
    // Side (1, 0, 0) and up (0, 1, 0) give forward (0, 0, 1).
    Vec3 viewForward = cross(sideDir, upDir);
    Vec3 viewEye = eye;
    if (freeCameraEnabled) {
        viewEye = freeCamera.eye;
        viewForward = freeCamera.forward;
        upDir = freeCamera.upVector;
    }
    BuildLookAt(&view, viewEye, viewEye + viewForward, upDir);
    // Also clears the transposed world an earlier UpdateShaderMatrices left behind.
    world = identityMatrix();
}

void Camera::UpdateShaderMatrices() {
    worldViewProjectionT = transpose(world * view * projection);
    world = transpose(world);
}

void Camera::SetWorldMatrix(const Matrix4& matrix) {
    world = matrix;
    // The device takes the untransposed matrix, so this must precede UpdateShaderMatrices, which
    // transposes world in place.
    cameraSetTransform(TransformState::World, world);
    UpdateShaderMatrices();
}

void Camera::ApplyViewProjection() const {
    cameraSetTransform(TransformState::Projection, projection);
    cameraSetTransform(TransformState::View, view);
}

void Camera::ApplyWorld() const { cameraSetTransform(TransformState::World, world); }

// Holds one level only: a second save overwrites the first.
void Camera::SaveCameraMatrices() {
    savedMatrices[0] = world;
    savedMatrices[1] = view;
    savedMatrices[2] = projection;
    savedMatrices[3] = worldViewProjectionT;
}

void Camera::RestoreCameraMatrices() {
    world = savedMatrices[0];
    view = savedMatrices[1];
    projection = savedMatrices[2];
    worldViewProjectionT = savedMatrices[3];
}
