#pragma once
#include <cstdint>

#include "scene/camera.h"
#include "scene/math3d.h"

// The free camera of the debugging keys. Its three vectors live in the
// module-level `freeCamera` (position, forward, up, in that order); they stay
// all zero, and every key leaves them so, until resetFreeCamera.
inline Vec3& freeCameraPosition = freeCamera.eye;
inline Vec3& freeCameraForward = freeCamera.forward;
inline Vec3& freeCameraUp = freeCamera.upVector;

// Position (0, 2, 8), looking along (0, 0, -1) with up (0, 1, 0). Start-up
// calls it when loading the archive fails.
void resetFreeCamera();

// W/S move along the forward direction, A/D sideways, Q/E turn about the up
// vector, R/F pitch; steps of 0.1 units and 0.05 radians. Returns false,
// changing nothing, for any other virtual key.
bool moveFreeCamera(uint32_t virtualKey, Vec3& position, Vec3& forward, Vec3& up);
