#include "app/free_camera.h"

#include <cmath>
#include <cstddef>

#include "render/layer_table.h"

// The nine floats are kept together in the order position, forward, up.
static_assert(offsetof(Camera, forward) == offsetof(Camera, eye) + sizeof(Vec3));
static_assert(offsetof(Camera, upVector) == offsetof(Camera, forward) + sizeof(Vec3));

namespace {
constexpr float kStep = 0.1f;
constexpr double kTurn = 0.05;

// Rot(axis, angle) * v by the right-hand rule, built as the single-precision
// matrix I + sin(angle) K + (1 - cos(angle)) K^2 of the unit axis's
// cross-product matrix K; sine and cosine come from the angle in double.
Vec3 rotate(Vec3 axis, double angle, Vec3 v) {
    const Vec3 a = normalize(axis);
    const float k[3][3] = {{0.0f, -a.z, a.y}, {a.z, 0.0f, -a.x}, {-a.y, a.x, 0.0f}};
    const auto sine = static_cast<float>(std::sin(angle));
    const auto versine = static_cast<float>(1.0 - std::cos(angle));
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float k2 = 0.0f;
            for (int n = 0; n < 3; ++n) k2 += k[i][n] * k[n][j];
            r[i][j] = (i == j ? 1.0f : 0.0f) + sine * k[i][j] + versine * k2;
        }
    return {r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z, r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
            r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z};
}

void pitch(double angle, Vec3& forward, Vec3& up) {
    const Vec3 side = normalize(cross(forward, up));
    forward = normalize(rotate(side, angle, forward));
    up = cross(side, forward);
}
}  // namespace

void resetFreeCamera() {
    freeCameraPosition = {0.0f, 2.0f, 8.0f};
    freeCameraForward = {0.0f, 0.0f, -1.0f};
    freeCameraUp = {0.0f, 1.0f, 0.0f};
}

void toggleFreeCamera() {
    freeCameraEnabled = !freeCameraEnabled;
    if (freeCameraEnabled == 0) return;
    if (const LayerState* shown = topVisibleLayer()) placeFreeCameraAt(*shown->camera);
}

void placeFreeCameraAt(const Camera& camera) {
    // A look-at view holds the camera's side, up and viewing axes in its first
    // three columns.
    const Matrix4& view = camera.view;
    freeCameraPosition = camera.eye;
    freeCameraForward = {view.m[0][2], view.m[1][2], view.m[2][2]};
    freeCameraUp = {view.m[0][1], view.m[1][1], view.m[2][1]};
}

bool moveFreeCamera(uint32_t virtualKey, Vec3& position, Vec3& forward, Vec3& up) {
    switch (virtualKey) {
        case 'W': position = position + kStep * forward; return true;
        case 'S': position = position - kStep * forward; return true;
        case 'A': position = position - kStep * cross(up, forward); return true;
        case 'D': position = position + kStep * cross(up, forward); return true;
        case 'Q': forward = normalize(rotate(up, -kTurn, forward)); return true;
        case 'E': forward = normalize(rotate(up, kTurn, forward)); return true;
        case 'R': pitch(kTurn, forward, up); return true;
        case 'F': pitch(-kTurn, forward, up); return true;
        default: return false;
    }
}
