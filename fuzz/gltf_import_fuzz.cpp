// glTF scenes from outside (.gltf text or .glb), read by the import alone,
// with no folder to read buffers or images from. Any input may be refused;
// none may crash, leak or take memory without bound, and a scene that is
// read must keep the import's promises: indices in range, numbers finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gltf_import.h"

namespace {

// Aborts rather than using assert, so the check also holds in builds with NDEBUG, and the fuzzer
// records the input as a crash.
void require(bool promise) {
    if (!promise) std::abort();
}

bool finite(const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// Reads the elements as one run of floats, so T must consist of floats alone, without padding. Ten
// elements of three floats each are checked as 30 values, and an empty vector passes.
template <typename T>
bool finite(const std::vector<T>& elements) {
    return finite(reinterpret_cast<const float*>(elements.data()), elements.size() * sizeof(T) / sizeof(float));
}

// An index of -1 stands for no reference and is accepted. The size is compared as a signed 64-bit
// number, because comparing against size_t directly would turn -1 into a huge value and reject it.
bool names(int32_t index, size_t size) { return index >= -1 && index < static_cast<int64_t>(size); }

void checkPromises(const ImportedScene& scene) {
    for (const ImportedMesh& mesh : scene.meshes) {
        for (const ImportedPrimitive& primitive : mesh.primitives) {
            const size_t vertices = primitive.positions.size();
            require(names(primitive.material, scene.materials.size()));
            require(finite(primitive.positions) && finite(primitive.normals) && finite(primitive.colours));
            // Normals, colours and each UV set may be absent, but when present they need one
            // element per vertex, so that an index valid for positions is valid for them too.
            require(primitive.normals.empty() || primitive.normals.size() == vertices);
            require(primitive.colours.empty() || primitive.colours.size() == vertices);
            for (const auto& uvs : primitive.uvSets) require(finite(uvs) && (uvs.empty() || uvs.size() == vertices));
            // Indices come in threes, one triangle each. A primitive without positions can pass
            // the next check only if it has no indices either.
            require(primitive.indices.size() % 3 == 0);
            for (const uint32_t index : primitive.indices) require(index < vertices);
        }
    }
    for (const ImportedMaterial& material : scene.materials)
        for (const ImportedTexture& texture : {material.baseColourTexture, material.normalTexture, material.emissiveTexture,
                                               material.metallicRoughnessTexture, material.specularTexture})
            require(names(texture.image, scene.images.size()));
    for (const ImportedNode& node : scene.nodes) {
        require(names(node.parent, scene.nodes.size()) && names(node.mesh, scene.meshes.size()));
        require(names(node.camera, scene.cameras.size()) && names(node.light, scene.lights.size()));
        require(finite(node.transform.matrix.data(), 16) && finite(node.transform.translation.data(), 3) &&
                finite(node.transform.rotation.data(), 4) && finite(node.transform.scale.data(), 3));
        // Unlike parent, a child index is unsigned and has no value for none, so it must name an
        // existing node.
        for (const uint32_t child : node.children) require(child < scene.nodes.size());
    }
    // A channel must have a target node as well, and its times and values must be finite.
    for (const ImportedAnimation& animation : scene.animations)
        for (const ImportedChannel& channel : animation.channels)
            require(channel.node < scene.nodes.size() && finite(channel.times) && finite(channel.values));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const GltfImport read = importGltf(std::vector<uint8_t>(data, data + size), "fuzz.gltf", {});
    // The promises cover a scene that was read, so after a refusal the scene is left unchecked.
    if (read.error.empty()) checkPromises(read.scene);
    return 0;
}
