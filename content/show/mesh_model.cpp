#include "mesh_model.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "mesh_builder.h"
#include "painting.h"
#include "platform/gfx/d3d9_types.h"

namespace {

// The texture each layer of a subset shows (in materialOf's order: diffuse,
// second diffuse, normal, specular, glow; image -1: none). The second
// diffuse map is plain white and is laid by the first one's UV set.
using LayerTextures = std::array<ImportedTexture, kTextureLayerCount>;

LayerTextures layerTexturesOf(const ImportedMaterial& m) {
    // Emission is the texture times the factor: a zero factor shows nothing.
    const bool glows = m.emissiveFactor != Float3{0, 0, 0};
    return {m.baseColourTexture, ImportedTexture{-1, m.baseColourTexture.uvSet}, m.normalTexture,
            m.specularTexture.image >= 0 ? m.specularTexture : m.metallicRoughnessTexture,
            glows ? m.emissiveTexture : ImportedTexture{}};
}

uint32_t channelByte(float channel) {
    return static_cast<uint32_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// RGBA as the engine's A8R8G8B8.
uint32_t argbOf(Float4 c) {
    return channelByte(c[3]) << 24 | channelByte(c[0]) << 16 | channelByte(c[1]) << 8 | channelByte(c[2]);
}

Look lookOf(const ImportedMaterial& m, const LayerTextures& layers, const SceneTextures& textures,
            uint32_t firstTextureSlot) {
    // `textures` was made of this scene, so every image a material uses has a texture.
    auto slot = [&](const ImportedTexture& texture, uint32_t none, const std::vector<int32_t>& places) {
        if (texture.image < 0) return none;
        return firstTextureSlot + static_cast<uint32_t>(places.at(static_cast<size_t>(texture.image)));
    };
    const std::vector<int32_t>& pictures = textures.textureOfImage;
    Look look{slot(layers[0], kTexWhite, pictures), kTexWhite,
              slot(layers[2], kTexFlatNormal, textures.normalTextureOfImage), slot(layers[3], kTexNoGlow, pictures),
              slot(layers[4], kTexNoGlow, pictures), platform::D3DTOP_MODULATE};
    look.vertexColour = argbOf(m.baseColourFactor);
    if (m.alphaMode == AlphaMode::blend) look = seeThrough(look);
    return look;
}

MeshVertex vertexOf(const ImportedPrimitive& p, uint32_t i, const LayerTextures& layers, Float4 baseColour) {
    MeshVertex v{};
    const Float3& q = p.positions[i];
    v.position = {q[0], q[1], -q[2]};
    if (!p.normals.empty()) v.normal = {p.normals[i][0], p.normals[i][1], -p.normals[i][2]};
    Float4 colour = baseColour;
    if (!p.colours.empty())
        for (size_t c = 0; c < 4; ++c) colour[c] *= p.colours[i][c];
    v.diffuse = argbOf(colour);
    for (size_t layer = 0; layer < layers.size(); ++layer) {
        const std::vector<Float2>& set = p.uvSets[layers[layer].uvSet];
        if (set.empty()) continue;
        v.uv[layer][0] = set[i][0];
        v.uv[layer][1] = set[i][1];
    }
    return v;
}

// Collects a primitive's triangles, in order, into objects of at most
// kMaxObjectVertices vertices each, every vertex once per object that uses it.
class ObjectSplitter {
public:
    ObjectSplitter(const ImportedPrimitive& primitive, const SubsetMaterial& material, const LayerTextures& layers,
                   Float4 baseColour)
        : primitive_(primitive), material_(material), layers_(layers), baseColour_(baseColour),
          local_(primitive.positions.size(), -1) {}

    void triangle(std::array<uint32_t, 3> corners) {
        uint32_t added = 0;
        for (size_t k = 0; k < 3; ++k) {
            const bool repeated = (k > 0 && corners[k] == corners[0]) || (k > 1 && corners[k] == corners[1]);
            if (local_[corners[k]] < 0 && !repeated) ++added;
        }
        if (object_.vertices.size() + added > kMaxObjectVertices) finishObject();
        for (uint32_t corner : corners) {
            if (local_[corner] < 0) {
                local_[corner] = static_cast<int32_t>(object_.vertices.size());
                used_.push_back(corner);
                object_.vertices.push_back(vertexOf(primitive_, corner, layers_, baseColour_));
            }
            object_.indices.push_back(static_cast<uint16_t>(local_[corner]));
        }
    }

    std::vector<ObjectSpec> finish() {
        if (!object_.indices.empty()) finishObject();
        return std::move(objects_);
    }

private:
    void finishObject() {
        for (uint32_t corner : used_) local_[corner] = -1;
        used_.clear();
        object_.materials = {material_};
        object_.ranges = {SubsetRange{static_cast<uint32_t>(object_.indices.size() / 3),
                                      static_cast<uint32_t>(object_.vertices.size())}};
        object_.vertexTriangles = vertexTrianglesOf(object_.indices, object_.vertices.size());
        objects_.push_back(std::move(object_));
        object_ = ObjectSpec{};
    }

    const ImportedPrimitive& primitive_;
    const SubsetMaterial& material_;
    const LayerTextures& layers_;
    Float4 baseColour_;
    std::vector<int32_t> local_;  // per vertex of the primitive: its number in object_, -1: not in it
    std::vector<uint32_t> used_;  // the primitive's vertices in object_
    ObjectSpec object_;
    std::vector<ObjectSpec> objects_;
};

}  // namespace

ModelSpec modelOfMesh(const ImportedScene& scene, uint32_t meshIndex, const SceneTextures& textures,
                      uint32_t firstTextureSlot) {
    ModelSpec model;
    for (const ImportedPrimitive& primitive : scene.meshes.at(meshIndex).primitives) {
        const ImportedMaterial material =
            primitive.material < 0 ? ImportedMaterial{} : scene.materials.at(static_cast<size_t>(primitive.material));
        const LayerTextures layers = layerTexturesOf(material);
        const SubsetMaterial subset = materialOf(lookOf(material, layers, textures, firstTextureSlot));
        ObjectSplitter splitter(primitive, subset, layers, material.baseColourFactor);
        // Turned round: mirrored into the engine's coordinates, a front that
        // ran anticlockwise runs clockwise as the engine's fronts do.
        for (size_t i = 0; i + 2 < primitive.indices.size(); i += 3)
            splitter.triangle({primitive.indices[i], primitive.indices[i + 2], primitive.indices[i + 1]});
        for (ObjectSpec& object : splitter.finish()) model.objects.push_back(std::move(object));
    }
    return model;
}
