#include "scene_space.h"

namespace {
// The mirror's sign of row or column i.
float mirrorSign(int i) { return i == 2 ? -1.0f : 1.0f; }
}  // namespace

Vec3 enginePoint(Float3 p) { return {p[0], p[1], -p[2]}; }

Matrix4 engineMatrix(const ColumnMatrix& m) {
    // The column-major array read row by row is the transpose, which is the
    // row-vector form; the mirror flips the entries with one index at z.
    Matrix4 e;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) e.m[i][j] = mirrorSign(i) * mirrorSign(j) * m[static_cast<size_t>(i * 4 + j)];
    return e;
}

ColumnMatrix localMatrix(const ImportedTransform& t) {
    if (t.isMatrix) return t.matrix;
    const auto [x, y, z, w] = t.rotation;
    // The unit quaternion's rotation (columns), each column scaled.
    const float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                           {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                           {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
    ColumnMatrix m{};
    for (size_t c = 0; c < 3; ++c)
        for (size_t row = 0; row < 3; ++row) m[c * 4 + row] = r[c][row] * t.scale[c];
    for (size_t row = 0; row < 3; ++row) m[12 + row] = t.translation[row];
    m[15] = 1;
    return m;
}

ColumnMatrix operator*(const ColumnMatrix& a, const ColumnMatrix& b) {
    ColumnMatrix p{};
    for (size_t c = 0; c < 4; ++c)
        for (size_t row = 0; row < 4; ++row)
            for (size_t k = 0; k < 4; ++k) p[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return p;
}

std::vector<ColumnMatrix> worldMatrices(const ImportedScene& scene, const std::vector<ColumnMatrix>& local) {
    std::vector<ColumnMatrix> world(scene.nodes.size());
    std::vector<bool> done(scene.nodes.size(), false);
    // The nodes form a forest, so each chain to a root ends.
    for (size_t n = 0; n < scene.nodes.size(); ++n) {
        std::vector<size_t> chain;
        for (int32_t k = static_cast<int32_t>(n); k >= 0 && !done[static_cast<size_t>(k)]; k = scene.nodes[k].parent)
            chain.push_back(static_cast<size_t>(k));
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const int32_t parent = scene.nodes[*it].parent;
            world[*it] = parent < 0 ? local[*it] : world[static_cast<size_t>(parent)] * local[*it];
            done[*it] = true;
        }
    }
    return world;
}

std::vector<ColumnMatrix> restWorldMatrices(const ImportedScene& scene) {
    std::vector<ColumnMatrix> local;
    local.reserve(scene.nodes.size());
    for (const ImportedNode& node : scene.nodes) local.push_back(localMatrix(node.transform));
    return worldMatrices(scene, local);
}
