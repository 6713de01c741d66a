#pragma once
#include <cstdint>

#include "scene/curve.h"
#include "scene/math3d.h"

// A camera: an animated eye point and two animated axis points (the `side`
// and `up` companions of its curve) turned into a perspective projection, a
// left-handed look-at view and an identity world, plus the transposed
// world-view-projection the vertex shaders take.
struct Camera {
    Matrix4 world;
    Matrix4 view;
    Matrix4 projection;
    Matrix4 worldViewProjectionT;
    Matrix4 savedMatrices[4];  // world, view, projection, worldViewProjectionT
    CurveNode* curve;          // eye; its side and up companions give the axis points
    Vec3 eye;                  // animated eye of the last UpdateCamera
    Vec3 forward;              // used only by the free camera
    Vec3 upVector;             // used only by the free camera

    // Creates the empty curve; the matrices start undefined.
    Camera();
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Builds projection, eye, view and world for the time (milliseconds).
    // Needs the curve's side and up companions. With freeCameraEnabled the
    // view follows the free camera while `eye` keeps the animated value.
    void UpdateCamera(uint32_t time);
    // worldViewProjectionT = transpose(world x view x projection), then world
    // is transposed in place: set world afresh before each call.
    void UpdateShaderMatrices();
    void SetWorldMatrix(const Matrix4& matrix);
    void ApplyViewProjection() const;
    void ApplyWorld() const;
    void SaveCameraMatrices();
    void RestoreCameraMatrices();
};

// Every camera's projection: the vertical field of view (pi / 4, radians),
// the near and far planes; the aspect is the render area's.
constexpr float kCameraFieldOfView = 0.7853982f;
constexpr float kCameraNearPlane = 0.01f;
constexpr float kCameraFarPlane = 1000.0f;

// The left-handed perspective projection (h = cot(fov / 2)).
void BuildPerspectiveFov(Matrix4* out, float fov, float aspect, float zn, float zf);
// The left-handed look-at view; degenerate directions give zero rows.
void BuildLookAt(Matrix4* out, Vec3 eye, Vec3 at, Vec3 up);

// The size of the current render area in pixels; the scene drawing stores
// the layer's viewport here before UpdateCamera, whose aspect it gives.
extern uint32_t renderWidth;
extern uint32_t renderHeight;

// The free camera moved by the keys: its eye, forward and upVector are the
// free camera's position, viewing direction and up vector. When
// freeCameraEnabled is set every scene camera looks through it.
extern Camera freeCamera;
extern uint8_t freeCameraEnabled;
