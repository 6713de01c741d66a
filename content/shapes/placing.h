#pragma once
#include <cstdint>
#include <optional>

#include "scene/math3d.h"
#include "scene_writer.h"

// Placement matrices for models whose front looks towards -z.

// Turns the model about y so that its front looks towards (sin yaw, 0,
// -cos yaw), scales it by size and moves its origin to at.
Matrix4 facing(Vec3 at, float yaw, float size = 1);
// Where the matrix takes a point of the model.
Vec3 placed(const Matrix4& m, Vec3 p);

// A model placed many times: the first placement is a copy of the library
// model (its slot is remembered in copySlot), the others share that copy.
// nextSlot is the slot the placement will take.
PlacementSpec repeatOf(uint32_t model, std::optional<uint32_t>& copySlot, size_t nextSlot, const Matrix4& at);
