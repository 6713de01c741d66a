#include "placing.h"

Matrix4 facing(Vec3 at, float yaw, float size) {
    // Rows for row vectors: x' = x c - z s, z' = x s + z c turns the front
    // (0, 0, -1) to (sin yaw, 0, -cos yaw).
    const float c = size * std::cos(yaw), s = size * std::sin(yaw);
    return Matrix4{{{c, 0, s, 0}, {0, size, 0, 0}, {-s, 0, c, 0}, {at.x, at.y, at.z, 1}}};
}

Vec3 placed(const Matrix4& m, Vec3 p) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

PlacementSpec repeatOf(uint32_t model, std::optional<uint32_t>& copySlot, size_t nextSlot, const Matrix4& at) {
    if (copySlot) return {*copySlot, 1, at};
    copySlot = static_cast<uint32_t>(nextSlot);
    return {model, 0, at};
}
