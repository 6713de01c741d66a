#pragma once
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "imported_scene.h"

// The steps from the library's model of a glTF file to an ImportedScene,
// each checking what it takes over. They run in this order, each on the
// lists the one before has made.

namespace tinygltf {
class Model;
}

// What makes the file unusable, without the file's name (the import adds it).
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The warnings of one import, each text once, in the order first given.
class ImportWarnings {
public:
    void add(const std::string& text) {
        if (seen_.insert(text).second) list_.push_back(text);
    }
    std::vector<std::string> take() { return std::move(list_); }

private:
    std::set<std::string> seen_;
    std::vector<std::string> list_;
};

// A number of the file as a float, which must be finite.
inline float finiteFloat(double value, const std::string& what) {
    const auto single = static_cast<float>(value);
    if (!std::isfinite(single)) throw ImportError(what + " is not a finite number");
    return single;
}

template <size_t N>
std::array<float, N> finiteFloats(const std::vector<double>& values, const std::string& what) {
    if (values.size() != N) throw ImportError(what + " does not have " + std::to_string(N) + " numbers");
    std::array<float, N> result{};
    for (size_t i = 0; i < N; ++i) result[i] = finiteFloat(values[i], what);
    return result;
}

// "mesh 'Cube'" or "mesh 3" when it has no name.
std::string describeObject(const char* kind, const std::string& name, size_t index);

// The distinct images into scene.images; returns the image of each of the
// file's textures.
std::vector<int32_t> convertImages(const tinygltf::Model& model, ImportedScene& scene);
void convertMaterials(const tinygltf::Model& model, const std::vector<int32_t>& textureImages, ImportedScene& scene);
void convertMeshes(const tinygltf::Model& model, ImportWarnings& warnings, ImportedScene& scene);
// Cameras, point lights and nodes, with the hierarchy checked (skins are
// not read: a node with one is named as left out).
void convertNodes(const tinygltf::Model& model, ImportWarnings& warnings, ImportedScene& scene);
void convertAnimations(const tinygltf::Model& model, ImportWarnings& warnings, ImportedScene& scene);
