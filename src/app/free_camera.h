#pragma once
#include <cstdint>

#include "scene/camera.h"
#include "scene/math3d.h"

// The free camera of the debugging keys. Its three vectors live in the
// module-level `freeCamera` (position, forward, up, in that order); they are
// all zero, and every key leaves them so, until switching the free camera on
// or resetFreeCamera places it.
inline Vec3& freeCameraPosition = freeCamera.eye;
inline Vec3& freeCameraForward = freeCamera.forward;
inline Vec3& freeCameraUp = freeCamera.upVector;

// Position (0, 2, 8), looking along (0, 0, -1) with up (0, 1, 0). Start-up
// calls it when loading the archive fails, as no scene is then shown for
// switching on to take the view of.
void resetFreeCamera();

// Switches the free camera on or off. Switching it on places it at the view
// of the topmost layer that shows a scene in the frame drawn last, so that
// the picture stays as it was until a key moves the camera; with no scene
// shown it stays where it is.
void toggleFreeCamera();

// Puts the free camera at camera's eye, looking along the viewing direction
// of camera's view matrix, with that view's up (a unit vector square to it):
// the view it then builds is camera's.
void placeFreeCameraAt(const Camera& camera);

// W/S move along the forward direction, A/D sideways, Q/E turn about the up
// vector, R/F pitch; steps of 0.1 units and 0.05 radians. Returns false,
// changing nothing, for any other virtual key.
bool moveFreeCamera(uint32_t virtualKey, Vec3& position, Vec3& forward, Vec3& up);
