/*
 * Converts the file's meshes to indexed triangle lists with at most one primitive per material.
 * For each primitive it keeps, convertMeshes calls readPrimitive, which reads the positions first,
 * since their count is what the other attributes and the indices are checked against. The result
 * is then either added to the mesh or joined by appendPrimitive to the one that already has its
 * material. Points, lines and morph targets are dropped with a warning; other faults throw
 * ImportError. The materials are looked up in the file's model, not in the scene.
 */
#include <tiny_gltf.h>

#include <algorithm>

#include "gltf_accessors.h"
#include "gltf_conversion.h"
#include "gltf_import.h"

namespace {

// Groups the flat float list of readFloats into elements: 12 floats with N = 3 make 4 of them. The
// division drops a remainder, so N must be the width the floats were read with.
template <size_t N>
std::vector<std::array<float, N>> elementsOf(const FloatElements& elements) {
    std::vector<std::array<float, N>> result(elements.values.size() / N);
    std::copy(elements.values.begin(), elements.values.end(), result.front().data());
    return result;
}

// The triangles of a primitive's index list, three indices each.
std::vector<uint32_t> triangleList(int mode, std::vector<uint32_t> indices, const std::string& what) {
    if (mode == TINYGLTF_MODE_TRIANGLES) {
        if (indices.size() % 3 != 0) throw ImportError(what + ": its indices are not a whole number of triangles");
        return indices;
    }
    std::vector<uint32_t> triangles;
    // Each index from the third on closes one triangle, so n indices give n - 2, and fewer than
    // three give none. For indices 0 1 2 3 a fan gives (0, 1, 2) and (0, 2, 3), while a strip
    // gives (0, 1, 2) and (2, 1, 3).
    for (size_t i = 2; i < indices.size(); ++i) {
        if (mode == TINYGLTF_MODE_TRIANGLE_FAN)
            triangles.insert(triangles.end(), {indices[0], indices[i - 1], indices[i]});
        else if (i % 2 == 0)  // strip: every second triangle turned to keep the winding
            triangles.insert(triangles.end(), {indices[i - 2], indices[i - 1], indices[i]});
        else
            triangles.insert(triangles.end(), {indices[i - 1], indices[i - 2], indices[i]});
    }
    return triangles;
}

// An optional attribute's elements: as many as the vertices, or none.
template <size_t N>
std::vector<std::array<float, N>> attribute(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                                            const std::string& name, size_t vertices, FloatSource source,
                                            const std::string& what) {
    const auto found = primitive.attributes.find(name);
    if (found == primitive.attributes.end()) return {};
    const std::string use = what + " " + name;
    const FloatElements elements = readFloats(model, found->second, use, {N}, source);
    // Later steps pair attributes with positions by index alone, so the counts must agree: 24
    // vertices need 48 floats for a UV set.
    if (elements.values.size() != vertices * N) throw ImportError(use + ": not one element per vertex");
    return elementsOf<N>(elements);
}

std::vector<Float4> colours(const tinygltf::Model& model, const tinygltf::Primitive& primitive, size_t vertices,
                          const std::string& what) {
    const auto found = primitive.attributes.find("COLOR_0");
    if (found == primitive.attributes.end()) return {};
    const std::string use = what + " COLOR_0";
    const FloatElements elements = readFloats(model, found->second, use, {3, 4}, FloatSource::floatOrNormalized);
    if (elements.values.size() != vertices * elements.components) throw ImportError(use + ": not one element per vertex");
    // Starts as opaque white, and the copy below overwrites only the components the file has. A
    // colour of three components therefore keeps alpha 1.
    std::vector<Float4> result(vertices, Float4{1, 1, 1, 1});
    for (size_t v = 0; v < vertices; ++v)
        std::copy_n(elements.values.begin() + static_cast<ptrdiff_t>(v * elements.components), elements.components,
                    result[v].begin());
    return result;
}

ImportedPrimitive readPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                                const std::string& what) {
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) throw ImportError(what + " has no POSITION");
    ImportedPrimitive imported;
    imported.material = primitive.material;
    imported.positions =
        elementsOf<3>(readFloats(model, position->second, what + " POSITION", {3}, FloatSource::floatOnly));
    const size_t vertices = imported.positions.size();
    imported.normals = attribute<3>(model, primitive, "NORMAL", vertices, FloatSource::floatOnly, what);
    imported.colours = colours(model, primitive, vertices, what);
    // Each set is optional by itself; one that is absent stays an empty list and does not shift
    // the sets after it.
    for (uint32_t set = 0; set < kImportedUvSets; ++set)
        imported.uvSets[set] = attribute<2>(model, primitive, "TEXCOORD_" + std::to_string(set), vertices,
                                            FloatSource::floatOrNormalized, what);
    std::vector<uint32_t> indices;
    if (primitive.indices >= 0) {
        indices = readIndices(model, primitive.indices, what + " indices");
        // Checked before the triangles are built and while the indices still count from this
        // primitive's own first vertex. After a merge, an index that is too large could land on a
        // vertex of another part unnoticed.
        for (const uint32_t index : indices)
            if (index >= vertices) throw ImportError(what + ": index " + std::to_string(index) + " is not a vertex");
    } else {
        // Without an index list the vertices are used in order, so 0, 1, 2 and so on stand in for
        // it and the rest of the code handles one form only.
        indices.resize(vertices);
        for (size_t v = 0; v < vertices; ++v) indices[v] = static_cast<uint32_t>(v);
    }
    imported.indices = triangleList(primitive.mode, std::move(indices), what);
    return imported;
}

// An attribute list of the merged primitive: both parts' elements, or none
// when neither has them; the part without them gets `fill`.
template <typename T>
void appendAttribute(std::vector<T>& to, size_t toVertices, const std::vector<T>& from, size_t fromVertices, T fill) {
    // Empty means the attribute is absent, and it stays so when both parts lack it. Otherwise the
    // result has exactly toVertices + fromVertices elements: 4 vertices without normals joined by
    // 3 with them give 4 fills, then the 3 read.
    if (to.empty() && from.empty()) return;
    // Does nothing when `to` has the attribute, as its list is then already this long.
    to.resize(toVertices, fill);
    if (from.empty())
        to.resize(toVertices + fromVertices, fill);
    else
        to.insert(to.end(), from.begin(), from.end());
}

// Joining by plain appending works because both index lists hold separate triangles; strips or
// fans could not be joined this way.
void appendPrimitive(ImportedPrimitive& to, const ImportedPrimitive& from) {
    const size_t toVertices = to.positions.size();
    const size_t fromVertices = from.positions.size();
    appendAttribute(to.normals, toVertices, from.normals, fromVertices, Float3{0, 0, 0});
    appendAttribute(to.colours, toVertices, from.colours, fromVertices, Float4{1, 1, 1, 1});
    for (uint32_t set = 0; set < kImportedUvSets; ++set)
        appendAttribute(to.uvSets[set], toVertices, from.uvSets[set], fromVertices, Float2{0, 0});
    to.positions.insert(to.positions.end(), from.positions.begin(), from.positions.end());
    // The appended vertices now start at toVertices, so index 2 of a part added to 24 vertices
    // becomes 26.
    for (const uint32_t index : from.indices) to.indices.push_back(static_cast<uint32_t>(index + toVertices));
}

}  // namespace

void convertMeshes(const tinygltf::Model& model, ImportWarnings& warnings, ImportedScene& scene) {
    for (size_t m = 0; m < model.meshes.size(); ++m) {
        const tinygltf::Mesh& mesh = model.meshes[m];
        const std::string what = describeObject("mesh", mesh.name, m);
        ImportedMesh imported{mesh.name, {}};
        size_t vertices = 0;
        for (size_t p = 0; p < mesh.primitives.size(); ++p) {
            const tinygltf::Primitive& primitive = mesh.primitives[p];
            const std::string part = what + " primitive " + std::to_string(p);
            // Given for each primitive with targets, but the text names only the mesh, so
            // ImportWarnings keeps it once.
            if (!primitive.targets.empty()) warnings.add(what + ": morph targets are left out");
            const int mode = primitive.mode == -1 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
            if (mode == TINYGLTF_MODE_POINTS) {
                warnings.add(what + ": points are left out");
                continue;
            }
            if (mode == TINYGLTF_MODE_LINE || mode == TINYGLTF_MODE_LINE_LOOP || mode == TINYGLTF_MODE_LINE_STRIP) {
                warnings.add(what + ": lines are left out");
                continue;
            }
            if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
                mode != TINYGLTF_MODE_TRIANGLE_FAN)
                throw ImportError(part + ": unknown mode " + std::to_string(mode));
            // -1 means no material and is allowed; such primitives are merged with each other like
            // those of any one material.
            if (primitive.material < -1 || primitive.material >= static_cast<int>(model.materials.size()))
                throw ImportError(part + ": material " + std::to_string(primitive.material) + " does not exist");
            ImportedPrimitive read = readPrimitive(model, primitive, part);
            // Counts over all kept primitives of the mesh, whatever their material; points and
            // lines were skipped before this. The limit also keeps the shifted indices of a merged
            // primitive well within 32 bits.
            vertices += read.positions.size();
            if (vertices > kGltfMaxMeshVertices)
                throw ImportError(what + " has more than " + std::to_string(kGltfMaxMeshVertices) + " vertices");
            // Materials 0, 1, 0 give two primitives, in the order each material first appears, the
            // third part being added to the first.
            const auto same = std::find_if(imported.primitives.begin(), imported.primitives.end(),
                                           [&](const ImportedPrimitive& p) { return p.material == read.material; });
            if (same == imported.primitives.end())
                imported.primitives.push_back(std::move(read));
            else
                appendPrimitive(*same, read);
        }
        // A mesh is appended even when all its primitives were left out: convertNodes takes the
        // file's mesh index as the scene's.
        scene.meshes.push_back(std::move(imported));
    }
}
