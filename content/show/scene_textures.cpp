#include "scene_textures.h"

#include <utility>

#include "texture_from_image.h"

namespace {

// Every texture a material lays on its surface as a picture (its normal map
// is made apart).
std::vector<ImportedTexture> picturesOf(const ImportedMaterial& m) {
    return {m.baseColourTexture, m.emissiveTexture, m.metallicRoughnessTexture, m.specularTexture};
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
    std::vector<bool> usedAsPicture(scene.images.size(), false), usedAsNormals(scene.images.size(), false);
    for (const ImportedMaterial& material : scene.materials) {
        for (const ImportedTexture& texture : picturesOf(material))
            if (texture.image >= 0) usedAsPicture[static_cast<size_t>(texture.image)] = true;
        if (material.normalTexture.image >= 0) usedAsNormals[static_cast<size_t>(material.normalTexture.image)] = true;
    }

    *textures = SceneTextures{};
    textures->textureOfImage.assign(scene.images.size(), -1);
    textures->normalTextureOfImage.assign(scene.images.size(), -1);
    // The textures of one use of the images, each used image once, in the scene's order.
    const auto make = [&](const std::vector<bool>& used, TextureAlpha alpha, std::vector<int32_t>& places) {
        for (size_t i = 0; i < scene.images.size(); ++i) {
            if (!used[i]) continue;
            TextureSpec texture;
            std::string why;
            if (!textureFromImage(scene.images[i].bytes, &texture, &why, alpha)) {
                *error = imageLabel(scene, i) + ": " + why;
                return false;
            }
            places[i] = static_cast<int32_t>(textures->textures.size());
            textures->textures.push_back(std::move(texture));
        }
        return true;
    };
    return make(usedAsPicture, TextureAlpha::picture, textures->textureOfImage) &&
           make(usedAsNormals, TextureAlpha::normalZ, textures->normalTextureOfImage);
}
