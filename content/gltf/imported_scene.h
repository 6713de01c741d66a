#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

// A glTF 2.0 scene as read from its file and checked: plain values that the
// mapping to an archive's specs uses. Every index in it is in range of the
// list it names (-1: none), every number is finite, the nodes form a forest
// and every mesh is a list of triangles whose indices name its vertices.

using Float2 = std::array<float, 2>;
using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;

// The glTF file allows four UV sets of a vertex to reach the materials.
constexpr uint32_t kImportedUvSets = 4;

// One set of triangles of a mesh, drawn with one material. The attribute
// lists are empty or as long as positions; uvSets[k] is TEXCOORD_k.
struct ImportedPrimitive {
    int32_t material = -1;  // -1: the default material
    std::vector<Float3> positions;
    std::vector<Float3> normals;
    std::vector<Float4> colours;  // RGBA; a file's RGB colours have alpha 1
    std::array<std::vector<Float2>, kImportedUvSets> uvSets;
    std::vector<uint32_t> indices;  // three per triangle
};

// A file's primitives of one mesh that share a material are one primitive
// here, in the order of their first appearance; when only some of them have
// an attribute, the others' vertices get its default: normal (0, 0, 0) (none
// given), colour (1, 1, 1, 1), UV (0, 0).
struct ImportedMesh {
    std::string name;
    std::vector<ImportedPrimitive> primitives;
};

// A texture as a material uses it: the image and the UV set it is laid by.
struct ImportedTexture {
    int32_t image = -1;  // -1: no texture
    uint32_t uvSet = 0;
};

enum class AlphaMode { opaque, mask, blend };

struct ImportedMaterial {
    std::string name;
    Float4 baseColourFactor{1, 1, 1, 1};
    Float3 emissiveFactor{0, 0, 0};
    float metallicFactor = 1;
    float roughnessFactor = 1;
    ImportedTexture baseColourTexture;
    ImportedTexture normalTexture;
    ImportedTexture emissiveTexture;
    ImportedTexture metallicRoughnessTexture;
    ImportedTexture specularTexture;  // KHR_materials_specular
    AlphaMode alphaMode = AlphaMode::opaque;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
};

// An image as stored (PNG or JPEG bytes, not decoded). Images with the same
// bytes are one image.
struct ImportedImage {
    std::string name;
    std::string uri;       // the file beside the scene's file; empty when embedded
    std::string mimeType;  // as the file states it; may be empty for a file
    std::vector<uint8_t> bytes;
};

// A node's place relative to its parent: a matrix (column-major, as glTF
// stores it) when the file gives one (a translation, rotation or scale beside
// it is not read), otherwise translation, rotation (a quaternion x, y, z, w)
// and scale.
struct ImportedTransform {
    bool isMatrix = false;
    Float3 translation{0, 0, 0};
    Float4 rotation{0, 0, 0, 1};
    Float3 scale{1, 1, 1};
    std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// A node's `extras` entries that are numbers (booleans as 0 and 1) or strings.
using ExtraValue = std::variant<double, std::string>;
using Extras = std::map<std::string, ExtraValue>;

struct ImportedNode {
    std::string name;
    int32_t parent = -1;
    std::vector<uint32_t> children;
    ImportedTransform transform;
    int32_t mesh = -1;
    int32_t camera = -1;
    int32_t light = -1;  // in ImportedScene::lights (point lights only)
    Extras extras;
};

struct ImportedCamera {
    std::string name;
    float yfov = 0;    // radians, > 0
    float aspect = 0;  // 0: the viewport's
    float znear = 0;   // > 0
    float zfar = 0;    // 0: infinite; otherwise > znear
};

struct ImportedPointLight {
    std::string name;
    Float3 colour{1, 1, 1};
    float intensity = 1;  // candela
    float range = 0;      // 0: unlimited
};

enum class AnimatedProperty { translation, rotation, scale };
enum class Interpolation { step, linear, cubicSpline };

// One animated property of one node. values holds one element (3 floats,
// 4 for rotation) per time; with cubicSpline three per time: in-tangent,
// value, out-tangent. Times rise strictly, from 0 or later to at most
// kGltfMaxAnimationSeconds (gltf_import.h).
struct ImportedChannel {
    uint32_t node = 0;
    AnimatedProperty property = AnimatedProperty::translation;
    Interpolation interpolation = Interpolation::linear;
    std::vector<float> times;  // seconds
    std::vector<float> values;
};

struct ImportedAnimation {
    std::string name;
    std::vector<ImportedChannel> channels;
};

struct ImportedScene {
    std::vector<ImportedMesh> meshes;
    std::vector<ImportedMaterial> materials;
    std::vector<ImportedImage> images;
    std::vector<ImportedNode> nodes;
    std::vector<ImportedCamera> cameras;
    std::vector<ImportedPointLight> lights;
    std::vector<ImportedAnimation> animations;
};
