#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "imported_scene.h"
#include "texture_writer.h"

// The archive textures of a scene's pictures, made once per scene so that
// every model of it names the same texture for the same image.

struct SceneTextures {
    // One per image that a material uses, in the order of the scene's images
    // (the import keeps images with the same bytes as one image already).
    std::vector<TextureSpec> textures;
    // Per image of the scene: its place in `textures`; -1 when no material uses it.
    std::vector<int32_t> textureOfImage;
    // The same for images used as normal maps, whose texture is made apart
    // (the alpha holds the normal's z, TextureAlpha::normalZ).
    std::vector<int32_t> normalTextureOfImage;
};

// The textures of the images the scene's materials use; false with one line
// naming the image ("image 'wood.png': why") when one is not a picture that
// can be made into a texture.
bool sceneTextures(const ImportedScene& scene, SceneTextures* textures, std::string* error);
