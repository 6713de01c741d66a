#pragma once
#include <cstdint>

#include "scene/math3d.h"

// The one device call the cameras make: setting a fixed-function transform.
// It goes to the device while one exists and does nothing before; tests put
// a recorder in its place.

// The device's transform states, by their public enumeration values.
enum class TransformState : uint32_t {
    View = 2,
    Projection = 3,
    World = 256,
};

using SetTransformFunction = void (*)(TransformState state, const Matrix4& matrix);

extern SetTransformFunction cameraSetTransform;
