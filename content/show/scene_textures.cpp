#include "scene_textures.h"

#include <utility>

#include "texture_from_image.h"

namespace {

// Every texture a material can lay on its surface.
std::vector<ImportedTexture> texturesOf(const ImportedMaterial& m) {
    return {m.baseColourTexture, m.normalTexture, m.emissiveTexture, m.metallicRoughnessTexture, m.specularTexture};
}

// An image as the scene's author knows it: its name, else its file, else its number.
std::string imageLabel(const ImportedScene& scene, size_t index) {
    const ImportedImage& image = scene.images[index];
    if (!image.name.empty()) return "image '" + image.name + "'";
    if (!image.uri.empty()) return "image '" + image.uri + "'";
    return "image " + std::to_string(index);
}

}  // namespace

bool sceneTextures(const ImportedScene& scene, SceneTextures* textures, std::string* error) {
    std::vector<bool> used(scene.images.size(), false);
    for (const ImportedMaterial& material : scene.materials)
        for (const ImportedTexture& texture : texturesOf(material))
            if (texture.image >= 0) used[static_cast<size_t>(texture.image)] = true;

    *textures = SceneTextures{};
    textures->textureOfImage.assign(scene.images.size(), -1);
    for (size_t i = 0; i < scene.images.size(); ++i) {
        if (!used[i]) continue;
        TextureSpec texture;
        std::string why;
        if (!textureFromImage(scene.images[i].bytes, &texture, &why)) {
            *error = imageLabel(scene, i) + ": " + why;
            return false;
        }
        textures->textureOfImage[i] = static_cast<int32_t>(textures->textures.size());
        textures->textures.push_back(std::move(texture));
    }
    return true;
}
