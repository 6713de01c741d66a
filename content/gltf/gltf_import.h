#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "imported_scene.h"

// Reads a glTF 2.0 scene (a .gltf JSON file with its buffers and images, or
// a binary .glb) into an ImportedScene, refusing whatever the engine must
// not trust with one error line that names the file.

// A file larger than this, or a scene whose files together are, is refused,
// so that reading takes bounded memory.
constexpr uint64_t kGltfMaxBytes = uint64_t{256} << 20;
// A scene's JSON text (a .gltf file, or a .glb's JSON chunk) is parsed into a
// tree of values many times its size, so it is held to less.
constexpr uint64_t kGltfMaxJsonBytes = uint64_t{64} << 20;
// The most vertices of one mesh (all of its primitives).
constexpr uint64_t kGltfMaxMeshVertices = uint64_t{1} << 20;
// The latest key time of an animation (seconds): ten minutes, longer than a
// show's scene plays, and few enough keys when the motion is sampled for the
// engine (node_motion.h).
constexpr float kGltfMaxAnimationSeconds = 600;

struct GltfImport {
    ImportedScene scene;
    // "FILE: what is wrong"; empty when the scene was read.
    std::string error;
    // What the scene holds that later steps will not show ("mesh 'Cube': morph
    // targets are left out"), each once, in the order found.
    std::vector<std::string> warnings;
};

// Reads the file at `path`. Its buffers and images may name files beside it
// (or in folders below): never an absolute path, a path out of its folder
// or any other URI scheme than data:.
GltfImport importGltfFile(const std::filesystem::path& path);

// Reads a scene from memory, .gltf or .glb by its first bytes. `fileName`
// names it in errors and warnings; `folder` is where the files its URIs name
// lie (empty: it may name none).
GltfImport importGltf(const std::vector<uint8_t>& bytes, const std::string& fileName,
                      const std::filesystem::path& folder);
