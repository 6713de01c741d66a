#include "scene_textures.h"

#include <gtest/gtest.h>

namespace {

// A small JPEG of one colour: a picture textureFromImage accepts.
std::vector<uint8_t> pictureOf(uint32_t width, uint32_t height, uint32_t colour) {
    return encodeJpeg(width, height, std::vector<uint32_t>(size_t{width} * height, colour));
}

ImportedMaterial materialWith(int32_t baseImage, int32_t emissiveImage = -1) {
    ImportedMaterial m;
    m.baseColourTexture.image = baseImage;
    m.emissiveTexture.image = emissiveImage;
    return m;
}

// Images 0 and 2 used (2 by both materials), 1 used by none.
ImportedScene sceneOfThreeImages(std::vector<uint8_t> unusedBytes) {
    ImportedScene scene;
    scene.images = {{"grass", "", "image/jpeg", pictureOf(8, 8, 0x20A020)},
                    {"unused", "", "image/jpeg", std::move(unusedBytes)},
                    {"", "sky.jpg", "image/jpeg", pictureOf(16, 4, 0x2040F0)}};
    scene.materials = {materialWith(2, 0), materialWith(2)};
    return scene;
}

TEST(SceneTextures, EachImageAMaterialUsesOnceInTheScenesOrder) {
    // The unused image is not a picture: it is never decoded.
    const ImportedScene scene = sceneOfThreeImages({1, 2, 3});
    SceneTextures textures;
    std::string error;
    ASSERT_TRUE(sceneTextures(scene, &textures, &error)) << error;
    ASSERT_EQ(textures.textures.size(), 2u);
    EXPECT_EQ(textures.textureOfImage, (std::vector<int32_t>{0, -1, 1}));
    EXPECT_EQ(textures.textures[0].width, 8u);
    EXPECT_EQ(textures.textures[1].width, 16u);
    EXPECT_EQ(textures.textures[1].height, 4u);
    EXPECT_FALSE(textures.textures[1].colourJpeg.empty());
    EXPECT_FALSE(textures.textures[1].alphaJpeg.empty());
}

// A normal map's texture is made apart, after the pictures: its alpha holds
// the normal's z. An image used both ways has a texture of each kind.
TEST(SceneTextures, NormalMapsAreTexturesOfTheirOwn) {
    ImportedScene scene = sceneOfThreeImages({1, 2, 3});
    scene.materials[0].normalTexture.image = 0;
    scene.materials[1].normalTexture.image = 1;
    scene.images[1].bytes = pictureOf(4, 4, 0x8080FF);
    SceneTextures textures;
    std::string error;
    ASSERT_TRUE(sceneTextures(scene, &textures, &error)) << error;
    ASSERT_EQ(textures.textures.size(), 4u);
    EXPECT_EQ(textures.textureOfImage, (std::vector<int32_t>{0, -1, 1}));
    EXPECT_EQ(textures.normalTextureOfImage, (std::vector<int32_t>{2, 3, -1}));
}

TEST(SceneTextures, AnImageThatIsNoPictureIsOneErrorNamingIt) {
    struct Case {
        std::string name, uri, label;
    };
    const Case cases[] = {
        {"bark", "bark.png", "image 'bark'"}, {"", "bark.png", "image 'bark.png'"}, {"", "", "image 1"}};
    for (const Case& c : cases) {
        ImportedScene scene = sceneOfThreeImages({'n', 'o', 't'});
        scene.images[1].name = c.name;
        scene.images[1].uri = c.uri;
        scene.materials[1].normalTexture.image = 1;
        SceneTextures textures;
        std::string error;
        EXPECT_FALSE(sceneTextures(scene, &textures, &error));
        EXPECT_EQ(error.rfind(c.label + ": ", 0), 0u) << error;
        EXPECT_GT(error.size(), c.label.size() + 2) << "the reason follows the name";
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
