/*
 * Builds the scene's images and materials, and the table that ties them together. convertImages
 * stores each distinct image content once and returns, for each texture of the file, the index of
 * its image in the scene. convertMaterials needs that table: textureOf looks up each texture
 * reference in it, so a material ends up naming images directly and the file's textures vanish.
 * Anything that points outside its list throws ImportError.
 */
#include <tiny_gltf.h>

#include <string_view>
#include <unordered_map>

#include "gltf_accessors.h"
#include "gltf_conversion.h"

namespace {

// A texture reference of a material: the file's texture index and UV set.
ImportedTexture textureOf(int texture, int uvSet, const std::vector<int32_t>& textureImages, const std::string& what) {
    // The library's mark for no texture; the default ImportedTexture stands for it. Other negative
    // numbers come from the file and are refused below.
    if (texture == -1) return {};
    if (texture < 0 || static_cast<size_t>(texture) >= textureImages.size())
        throw ImportError(what + ": texture " + std::to_string(texture) + " does not exist");
    if (uvSet < 0 || static_cast<uint32_t>(uvSet) >= kImportedUvSets)
        throw ImportError(what + ": UV set " + std::to_string(uvSet) + " is not one of the first four");
    // From the file's texture to the scene's image: with textureImages {0, 0, 1}, texture 2 gives
    // image 1, and textures 0 and 1 share image 0.
    return {textureImages[static_cast<size_t>(texture)], static_cast<uint32_t>(uvSet)};
}

AlphaMode alphaModeOf(const std::string& mode, const std::string& what) {
    if (mode == "OPAQUE") return AlphaMode::opaque;
    if (mode == "MASK") return AlphaMode::mask;
    if (mode == "BLEND") return AlphaMode::blend;
    throw ImportError(what + ": unknown alpha mode '" + mode + "'");
}

}  // namespace

// The index is the object's place in the file, not in the scene, where equal images share one
// entry.
std::string describeObject(const char* kind, const std::string& name, size_t index) {
    return name.empty() ? std::string(kind) + " " + std::to_string(index) : std::string(kind) + " '" + name + "'";
}

std::vector<int32_t> convertImages(const tinygltf::Model& model, ImportedScene& scene) {
    // Where each image of the file went, and each distinct content's image.
    std::vector<int32_t> fileImages;
    // Compares whole contents, not names or URIs. Three file images with contents A, B, A leave
    // two in the scene and give fileImages {0, 1, 0}; the shared entry keeps the name, URI and
    // MIME type of the first.
    std::unordered_map<std::string_view, int32_t> byContent;
    for (size_t i = 0; i < model.images.size(); ++i) {
        const tinygltf::Image& image = model.images[i];
        const std::string what = describeObject("image", image.name, i);
        ImportedImage imported{image.name, {}, image.mimeType, {}};
        // keepEncodedImage left these bytes out, so they are fetched here, where bufferViewBytes
        // can check the view against its buffer.
        if (image.bufferView >= 0) {
            const std::span<const uint8_t> bytes = bufferViewBytes(model, image.bufferView, what);
            imported.bytes.assign(bytes.begin(), bytes.end());
        } else {
            // Files and data: URIs: the loader kept the bytes as they were.
            imported.bytes = image.image;
            // Only a real file reference is kept as the URI; a data: URI would repeat the whole
            // image as text.
            if (!image.uri.empty() && image.uri.rfind("data:", 0) != 0) imported.uri = image.uri;
        }
        // Must come before the lookup, or all images without data would count as one shared image.
        if (imported.bytes.empty()) throw ImportError(what + " has no data");
        const std::string_view content(reinterpret_cast<const char*>(imported.bytes.data()), imported.bytes.size());
        // The index offered is the one the image gets if it is new, since the list has not grown
        // yet. For known content emplace changes nothing and `found` gives the earlier index.
        const auto [found, added] = byContent.emplace(content, static_cast<int32_t>(scene.images.size()));
        // The key views the bytes of the image it names, whose buffer moves
        // with it into the list.
        if (added) scene.images.push_back(std::move(imported));
        fileImages.push_back(found->second);
    }
    std::vector<int32_t> textureImages;
    for (size_t i = 0; i < model.textures.size(); ++i) {
        const int source = model.textures[i].source;
        // A texture without a source has -1 here and is refused too, even if no material uses it.
        if (source < 0 || static_cast<size_t>(source) >= fileImages.size())
            throw ImportError(describeObject("texture", model.textures[i].name, i) + ": image " + std::to_string(source) +
                              " does not exist");
        textureImages.push_back(fileImages[static_cast<size_t>(source)]);
    }
    return textureImages;
}

void convertMaterials(const tinygltf::Model& model, const std::vector<int32_t>& textureImages, ImportedScene& scene) {
    for (size_t i = 0; i < model.materials.size(); ++i) {
        const tinygltf::Material& material = model.materials[i];
        const tinygltf::PbrMetallicRoughness& pbr = material.pbrMetallicRoughness;
        const std::string what = describeObject("material", material.name, i);
        ImportedMaterial imported;
        imported.name = material.name;
        imported.baseColourFactor = finiteFloats<4>(pbr.baseColorFactor, what + ": base colour factor");
        // An empty list means the file gave none, and the default of ImportedMaterial stays. The
        // base colour factor needs no such test, as the library fills in four ones.
        if (!material.emissiveFactor.empty())
            imported.emissiveFactor = finiteFloats<3>(material.emissiveFactor, what + ": emissive factor");
        imported.metallicFactor = finiteFloat(pbr.metallicFactor, what + ": metallic factor");
        imported.roughnessFactor = finiteFloat(pbr.roughnessFactor, what + ": roughness factor");
        imported.baseColourTexture =
            textureOf(pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord, textureImages, what);
        imported.metallicRoughnessTexture =
            textureOf(pbr.metallicRoughnessTexture.index, pbr.metallicRoughnessTexture.texCoord, textureImages, what);
        imported.normalTexture =
            textureOf(material.normalTexture.index, material.normalTexture.texCoord, textureImages, what);
        imported.emissiveTexture =
            textureOf(material.emissiveTexture.index, material.emissiveTexture.texCoord, textureImages, what);
        const auto specular = material.extensions.find("KHR_materials_specular");
        if (specular != material.extensions.end()) {
            const tinygltf::Value& texture = specular->second.Get("specularTexture");
            const tinygltf::Value& index = texture.Get("index");
            const tinygltf::Value& uvSet = texture.Get("texCoord");
            // An index that is missing or not an integer becomes -2 rather than -1, because
            // textureOf would take -1 for no texture and let the broken reference pass. A UV set
            // that is not an integer counts as 0.
            if (texture.IsObject())
                imported.specularTexture = textureOf(index.IsInt() ? index.Get<int>() : -2,
                                                     uvSet.IsInt() ? uvSet.Get<int>() : 0, textureImages, what);
        }
        imported.alphaMode = alphaModeOf(material.alphaMode, what);
        imported.alphaCutoff = finiteFloat(material.alphaCutoff, what + ": alpha cutoff");
        imported.doubleSided = material.doubleSided;
        scene.materials.push_back(imported);
    }
}
