#pragma once
#include <cmath>

// The few vector and matrix operations the cameras need. Matrices are 4 x 4
// floats, row-major, used with row vectors (v' = v x M, translation in the
// fourth row) in left-handed coordinates.

struct Vec3 {
    float x, y, z;
};

struct Matrix4 {
    float m[4][4];
};
static_assert(sizeof(Vec3) == 12);
static_assert(sizeof(Matrix4) == 64);

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(float s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }
inline bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero-length vector normalises to (0, 0, 0), so degenerate cameras give
// zero rows instead of infinities. Inline: the per-vertex loops of the mesh
// deformations call it for every triangle and vertex.
inline Vec3 normalize(Vec3 v) {
    const float length = std::sqrt(dot(v, v));
    if (length == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

Matrix4 identityMatrix();
Matrix4 transpose(const Matrix4& a);
Matrix4 operator*(const Matrix4& a, const Matrix4& b);
