#pragma once
#include <cstdint>
#include <vector>

#include "mesh_builder.h"
#include "model_writer.h"

// Surfaces turned about the y axis from a profile, and their binding to a
// lathe curve so that a lathe-key controller can reshape them.

// A point of a profile: its distance from the axis and its height.
struct ProfilePoint {
    float radius;
    float height;
};
// From the top down: the outside of the turned surface faces away from the
// axis. The surface has a row of vertices at every point and a seam where
// its columns meet (u runs once around).
using Profile = std::vector<ProfilePoint>;

// Turns the profile into segments columns about the y axis through centre;
// the first vertex of the surface is the builder's vertexCount() before the
// call. A row at radius 0 closes the surface to a point.
void lathe(MeshBuilder& mesh, const Profile& profile, int segments, Vec3 centre, float uRepeat, float vRepeat);

// Binds the surface that lathe(mesh, profile, segments, {0, 0, 0}, ...)
// made at firstVertex of the object to a lathe curve through the profile's
// points (key k at curve time k), so that a lathe-key controller moving the
// curve's keys moves the rows. Every other vertex of the object stays where
// it is.
void bindLathe(ObjectSpec& object, const Profile& profile, int segments, size_t firstVertex);

// A key of a lathe-key controller on such an object: the profile it reaches
// after durationMs. It must have as many points as the bound profile.
ControllerKeySpec latheKey(uint32_t durationMs, const Profile& profile);
