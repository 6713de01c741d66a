/*
 * Turns one scene of an archive into a binary glTF file held in memory. The exporter walks the own
 * model and then the placements, converting each model once and giving every placement a node that
 * refers to the shared mesh; lights and the camera become nodes of their own. Converting a mesh
 * pulls in its materials, and those their textures, all appended to one JSON document and one
 * binary buffer that are joined at the end. What glTF cannot carry is gathered as a list of notes,
 * while the first error makes the run return no file.
 */
#include "gltf_export.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <utility>

#include "mesh_builder.h"
#include "painting.h"
#include "scene/scene.h"
#include "scene/camera.h"
#include "scene_space.h"
#include "show_scene.h"
#include "texture_from_image.h"

namespace {

using nlohmann::json;


// glTF's numbers for component types and buffer view targets, which are OpenGL's enum values.
constexpr int kFloat = 5126, kUnsignedShort = 5123;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

// The mirror between the engine's space and glTF's is its own inverse, so an
// engine matrix, read as glTF's column-major array, goes back through the
// rule that brought it in.
ColumnMatrix sceneMatrix(const Matrix4& engine) {
    // The engine's rows lie in memory one after another just as glTF's columns do, with the
    // translation in elements 12 to 14, so the bytes are copied without transposing.
    ColumnMatrix flat;
    std::memcpy(flat.data(), engine.m, sizeof engine.m);
    const Matrix4 mirrored = engineMatrix(flat);
    std::memcpy(flat.data(), mirrored.m, sizeof mirrored.m);
    return flat;
}

// The import's own rule for points, used here in the other direction; normals go through it too.
Float3 scenePoint(Vec3 p) {
    const Vec3 q = enginePoint({p.x, p.y, p.z});
    return {q.x, q.y, q.z};
}

float channelFraction(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; }

// A8R8G8B8 as RGBA.
Float4 rgbaOf(uint32_t argb) {
    return {channelFraction(argb, 16), channelFraction(argb, 8), channelFraction(argb, 0), channelFraction(argb, 24)};
}

// The layers with a texture of their own in glTF, and the standard texture
// that means "none" in each (the import's choice for a material without one).
struct TexturedLayer {
    uint32_t layer;
    uint32_t none;
};
// materialOf picks these entries by position, so their order is fixed: base colour, normal,
// metallic-roughness, emissive.
constexpr std::array<TexturedLayer, 4> kTexturedLayers{
    {{0, kTexWhite}, {2, kTexFlatNormal}, {3, kTexNoGlow}, {4, kTexNoGlow}}};

// A video on layer 0 counts as no texture, so the material keeps only its colour there.
bool hasTexture(const SubsetMaterial& m, const TexturedLayer& t) {
    return m.layers[t.layer].texture != t.none && !(t.layer == 0 && m.layers[0].isVideo != 0);
}

// One texture slot can be needed in both uses, and the pixels written differ, so each use gets an
// image of its own.
enum class ImageUse { picture, normalMap };

// The file being written: its JSON and its one binary buffer.
class GltfWriter {
public:
    json& doc() { return doc_; }

    // A buffer view of the bytes, four-byte aligned as accessors need.
    int view(const void* data, size_t bytes, int target) {
        // The padding has to come before the offset is recorded: with 6 bytes in the buffer it
        // grows to 8, and the view starts at 8.
        bin_.resize((bin_.size() + 3) & ~size_t{3}, 0);
        json v = {{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", bytes}};
        // Images pass 0, because only vertex and index data have a target in glTF.
        if (target != 0) v["target"] = target;
        const auto* from = static_cast<const uint8_t*>(data);
        bin_.insert(bin_.end(), from, from + bytes);
        return push("bufferViews", std::move(v));
    }

    // N picks the type name, so it must be 1 to 4. With bounds the list must not be empty, since
    // its first element starts both minimum and maximum; glTF demands bounds for positions.
    template <size_t N>
    int floats(const std::vector<std::array<float, N>>& elements, bool bounds = false) {
        static const char* const kTypes[] = {"", "SCALAR", "VEC2", "VEC3", "VEC4"};
        json a = {{"bufferView", view(elements.data(), elements.size() * N * sizeof(float), kArrayBuffer)},
                  {"componentType", kFloat},
                  {"count", elements.size()},
                  {"type", kTypes[N]}};
        if (bounds) {
            std::array<float, N> low = elements.front(), high = elements.front();
            for (const auto& e : elements)
                for (size_t c = 0; c < N; ++c) low[c] = std::min(low[c], e[c]), high[c] = std::max(high[c], e[c]);
            a["min"] = low;
            a["max"] = high;
        }
        return push("accessors", std::move(a));
    }

    int indices(const std::vector<uint16_t>& list) {
        return push("accessors", {{"bufferView", view(list.data(), list.size() * 2, kElementArrayBuffer)},
                                  {"componentType", kUnsignedShort},
                                  {"count", list.size()},
                                  {"type", "SCALAR"}});
    }

    // Appends to a top-level list and returns the entry's index, which is how glTF objects refer
    // to each other. The list comes into being with its first entry, so no empty list is written,
    // which glTF would not allow.
    int push(const char* list, json value) {
        json& entries = doc_[list];
        entries.push_back(std::move(value));
        return static_cast<int>(entries.size() - 1);
    }

    // To be called once, after everything has been pushed, as it pads the buffer and records its
    // final length in the JSON. A JSON text of 101 bytes is padded to 104 and a buffer of 10 to
    // 12, so the file's length is 12 + 8 + 104 + 8 + 12 = 144.
    std::vector<uint8_t> glb() {
        bin_.resize((bin_.size() + 3) & ~size_t{3}, 0);
        if (!bin_.empty()) doc_["buffers"] = json::array({{{"byteLength", bin_.size()}}});
        std::string text = doc_.dump();
        // Chunks must end on a four-byte boundary; the JSON is filled up with spaces so that it
        // still parses, the binary part with zeros.
        text.resize((text.size() + 3) & ~size_t{3}, ' ');
        std::vector<uint8_t> out;
        // glTF's words are little-endian, so the bytes are written lowest first whatever the
        // machine's own order.
        const auto word = [&](uint32_t w) {
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(w >> (8 * b)));
        };
        word(0x46546C67);  // "glTF"
        word(2);
        // A file without binary data has no binary chunk.
        const size_t binChunk = bin_.empty() ? 0 : 8 + bin_.size();
        word(static_cast<uint32_t>(12 + 8 + text.size() + binChunk));
        word(static_cast<uint32_t>(text.size()));
        word(0x4E4F534A);  // "JSON"
        out.insert(out.end(), text.begin(), text.end());
        if (binChunk == 0) return out;
        word(static_cast<uint32_t>(bin_.size()));
        word(0x004E4942);  // "BIN"
        out.insert(out.end(), bin_.begin(), bin_.end());
        return out;
    }

private:
    json doc_ = {{"asset", {{"version", "2.0"}, {"generator", "ostrel"}}}};
    std::vector<uint8_t> bin_;
};

std::vector<uint8_t> pngOf(const DecodedPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer given, libpng only reports the size needed; the second call writes the bytes.
    // An empty result means failure, which imageOf turns into an error.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr)) return {};
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), 0, nullptr)) return {};
    bytes.resize(size);
    return bytes;
}

// The file's image of a texture slot in one use: the colour JPEG as it is
// when nothing else is needed, else a PNG made of both JPEGs.
bool imageOf(const TextureSpec& texture, ImageUse use, std::vector<uint8_t>* bytes, std::string* mimeType,
             std::string* error) {
    DecodedPicture alpha;
    if (!decodeJpeg(texture.alphaJpeg, &alpha, error)) return false;
    const auto alphaAt = [&](size_t k) { return alpha.pixels[k * 4 + 1]; };  // the alpha is the green
    bool opaque = true;
    // One pixel below 255 is enough to need the PNG. JPEG has no alpha channel, and a fully opaque
    // picture can keep its original bytes without being encoded again.
    for (size_t k = 0; k < alpha.pixels.size() / 4; ++k) opaque = opaque && alphaAt(k) == 255;
    if (use == ImageUse::picture && opaque) {
        *bytes = texture.colourJpeg;
        *mimeType = "image/jpeg";
        return true;
    }
    DecodedPicture colour;
    if (!decodeJpeg(texture.colourJpeg, &colour, error)) return false;
    // The two pictures are combined pixel by pixel under one index, so their sizes have to agree.
    if (colour.width != alpha.width || colour.height != alpha.height) {
        *error = "its colour and alpha differ in size";
        return false;
    }
    for (size_t k = 0; k < colour.pixels.size() / 4; ++k) {
        // A normal map's z goes into blue as glTF keeps it, (z + 1) / 2; the
        // import takes it back out as 2 x blue - 1.
        if (use == ImageUse::normalMap) colour.pixels[k * 4 + 2] = static_cast<uint8_t>((alphaAt(k) + 255) / 2);
        // In a normal map the stored alpha is z and has just moved into blue, so alpha itself
        // becomes full. A stored 255 gives blue 255, and a stored 0 gives 127, which reads back as
        // nearly 0.
        colour.pixels[k * 4 + 3] = use == ImageUse::normalMap ? 255 : alphaAt(k);
    }
    *bytes = pngOf(colour);
    *mimeType = "image/png";
    if (bytes->empty()) *error = "it cannot be written as a PNG picture";
    return !bytes->empty();
}

// A point light as the engine places it: at its marker object's centre,
// through the placement's scale and offset (src/scene/scene_lights.cpp).
struct MarkerLight {
    Vec3 centre;
    uint32_t colour;  // the marker's first vertex colour: RGB and, in the alpha, the range
};

// What one model comes to in the file, in the model's own space; placedNode applies the placement
// to the lights.
struct ExportedModel {
    int mesh = -1;  // -1: the model has no surface
    std::vector<MarkerLight> lights;
    std::optional<uint32_t> ambient;  // the first ambient light's colour (A8R8G8B8)
};

// Serves a single run, since nodes, lights and buffer bytes pile up in its fields. It keeps
// references and uses model addresses as keys, so the archive and scene must stay alive and
// unchanged meanwhile.
class SceneExporter {
public:
    SceneExporter(const ArchiveSpec& archive, const SceneSpec& scene) : archive_(archive), scene_(scene) {}

    GltfExport run() {
        GltfExport result;
        std::vector<int> nodes;
        // The own model goes first so that its ambient light wins over one in a placed model.
        nodes.push_back(placedNode("own model", scene_.own, nullptr));
        for (size_t k = 0; k < scene_.placements.size() && error_.empty(); ++k) {
            const ModelSpec* model = modelOfSlot(static_cast<uint32_t>(k));
            if (model == nullptr) break;
            nodes.push_back(placedNode("placement " + std::to_string(k), *model, &scene_.placements[k].placement));
        }
        // Lights are roots of the scene and not children of their model's node, because their
        // positions already include the placement and would otherwise be moved twice.
        for (int light : lightNodes_) nodes.push_back(light);
        if (const int camera = cameraNode(); camera >= 0) nodes.push_back(camera);
        // Checked only here because texture errors surface deep inside the mesh conversion, which
        // carries on with placeholder indices. Returning before glb() keeps those out of any
        // result.
        if (!error_.empty()) {
            result.error = error_;
            return result;
        }
        if (!lights_.empty()) {
            out_.doc()["extensionsUsed"] = json::array({"KHR_lights_punctual"});
            out_.doc()["extensions"]["KHR_lights_punctual"]["lights"] = lights_;
        }
        out_.doc()["scenes"] = json::array({{{"nodes", nodes}}});
        out_.doc()["scene"] = 0;
        result.glb = out_.glb();
        result.leftOut = std::move(leftOut_);
        return result;
    }

private:
    // Notes each thing once, in the order first met, however many models or materials have it.
    void leaveOut(const std::string& what) {
        if (std::find(leftOut_.begin(), leftOut_.end(), what) == leftOut_.end()) leftOut_.push_back(what);
    }

    // The model placement slot k draws: a copy of a library model, or
    // (shared) the model of the slot it names, followed to its end.
    const ModelSpec* modelOfSlot(uint32_t slot) {
        // A chain through n placements takes at most n steps and one more to reach the own model,
        // so needing more means it runs in a circle. Two slots that share each other end after
        // three steps with the error below.
        for (size_t step = 0; step <= scene_.placements.size(); ++step) {
            if (slot == kOwnModelSlot) return &scene_.own;
            if (slot >= scene_.placements.size()) break;
            const PlacementSpec& p = scene_.placements[slot];
            if (p.shared == 0) {
                if (p.index < archive_.models.size()) return &archive_.models[p.index];
                break;
            }
            slot = p.index;
        }
        error_ = "placement slot " + std::to_string(slot) + " names no model";
        return nullptr;
    }

    // A node drawing the model through the placement (none: the identity),
    // and the nodes of the model's lights.
    int placedNode(const std::string& name, const ModelSpec& model, const Matrix4* placement) {
        // Only a model's first placement converts geometry; later ones get the same mesh index and
        // the same lights, which are then placed anew.
        const ExportedModel& exported = exportedModel(model);
        json node = {{"name", name}};
        if (placement != nullptr) node["matrix"] = sceneMatrix(*placement);
        if (exported.mesh >= 0) node["mesh"] = exported.mesh;
        // The engine lights a scene with the first ambient light it finds.
        if (exported.ambient && !ambientWritten_) {
            // The light extension has no ambient type, so the colour travels as extra data on the
            // node. Masking off the alpha keeps it to six digits, which fit the buffer with their
            // terminator: 0xFF404850 becomes 404850.
            char rgb[8];
            std::snprintf(rgb, sizeof rgb, "%06X", *exported.ambient & 0xFFFFFFu);
            node["extras"] = {{"ostrel_ambient", rgb}};
            ambientWritten_ = true;
        }
        const Matrix4 m = placement != nullptr ? *placement : translation({0, 0, 0});
        for (const MarkerLight& light : exported.lights) {
            // Only the matrix's diagonal and its translation row are read, so a rotation has no
            // effect here. A centre x of 2 with scale 3 and offset 1 lands at 7.
            const Vec3 p{light.centre.x * m.m[0][0] + m.m[3][0], light.centre.y * m.m[1][1] + m.m[3][1],
                         light.centre.z * m.m[2][2] + m.m[3][2]};
            const Float4 colour = rgbaOf(light.colour);
            // The intensity whose full-strength reach is the range (lightRange).
            const float range = colour[3] * kLongestLightRange;
            // glTF's light falls off with the square of the distance, so a range of 10 gets
            // intensity 100, which is down to 1 at distance 10.
            json entry = {{"type", "point"}, {"color", {colour[0], colour[1], colour[2]}}, {"intensity", range * range}};
            if (range > 0) entry["range"] = range;  // glTF's lights reach at least somewhere
            lights_.push_back(std::move(entry));
            const Float3 at = scenePoint(p);
            lightNodes_.push_back(out_.push(
                "nodes", {{"name", name + " light"},
                          {"translation", at},
                          {"extensions", {{"KHR_lights_punctual", {{"light", lights_.size() - 1}}}}}}));
        }
        return out_.push("nodes", std::move(node));
    }

    const ExportedModel& exportedModel(const ModelSpec& model) {
        const auto found = models_.find(&model);
        if (found != models_.end()) return found->second;
        // Entries of a std::map stay where they are when others are added, so the references
        // handed out remain valid during the run.
        ExportedModel& exported = models_[&model];
        if (!model.controllers.empty()) leaveOut("controllers");
        json primitives = json::array();
        for (const ObjectSpec& object : model.objects) {
            if (object.isGroup) leaveOut("group objects");
            if (object.path.present || object.lathe.present) leaveOut("path and lathe sets");
            // Ranges store only where each subset ends, so a subset begins at the end of the one
            // before. Ends of 12 and 20 mean triangles 0 to 11 and 12 to 19.
            uint32_t firstTriangle = 0;
            for (size_t s = 0; s < object.materials.size() && s < object.ranges.size(); ++s) {
                const SubsetMaterial& material = object.materials[s];
                const uint32_t endTriangle = object.ranges[s].endTriangle;
                // Markers give their place and colour but no surface. Vertex 0 is read and
                // centreOf divides by the vertex count, so an object without vertices is passed
                // over.
                if (material.kind == kSubsetPointLight && !object.vertices.empty())
                    exported.lights.push_back({centreOf(object), object.vertices[0].diffuse});
                else if (material.kind == kSubsetAmbientLight && !exported.ambient && !object.vertices.empty())
                    exported.ambient = object.vertices[0].diffuse;
                else if (material.kind == kSubsetSurface && endTriangle > firstTriangle)
                    primitives.push_back(primitive(object, material, firstTriangle, endTriangle));
                // Moves on for markers and skipped subsets too, or the next surface would take in
                // their triangles.
                firstTriangle = endTriangle;
            }
        }
        // A glTF mesh needs at least one primitive, so a model made only of markers keeps -1 and
        // its node draws nothing.
        if (!primitives.empty()) exported.mesh = out_.push("meshes", {{"primitives", std::move(primitives)}});
        return exported;
    }

    // The mean of the vertex positions, summed in double to keep rounding small over many
    // vertices.
    static Vec3 centreOf(const ObjectSpec& object) {
        double sum[3] = {0, 0, 0};
        for (const MeshVertex& v : object.vertices) {
            sum[0] += v.position.x;
            sum[1] += v.position.y;
            sum[2] += v.position.z;
        }
        const double n = static_cast<double>(object.vertices.size());
        return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n)};
    }

    // The triangles [first, end) of the object as a primitive of their own,
    // with the vertices they use in the order first used.
    json primitive(const ObjectSpec& object, const SubsetMaterial& material, uint32_t first, uint32_t end) {
        // Maps the object's vertex numbers to the primitive's, -1 while unused. Triangle 7, 9, 8
        // is visited as 7, 8, 9 and becomes 0, 1, 2; a following 7, 8, 10 is visited as 7, 10, 8
        // and becomes 0, 3, 1.
        std::vector<int32_t> local(object.vertices.size(), -1);
        std::vector<uint32_t> used;
        std::vector<uint16_t> indices;
        // A range running past the index list is cut off at its end. The list must hold whole
        // triangles, since the two indices after i are read unchecked.
        for (size_t i = size_t{first} * 3; i < size_t{end} * 3 && i < object.indices.size(); i += 3) {
            // Turned round: mirrored into glTF's space, a clockwise front runs
            // anticlockwise as glTF's fronts do.
            for (size_t corner : {i, i + 2, i + 1}) {
                const uint16_t v = object.indices[corner];
                if (local[v] < 0) {
                    local[v] = static_cast<int32_t>(used.size());
                    used.push_back(v);
                }
                // Fits in 16 bits, as the object's own indices are 16-bit and so name at most
                // 65536 different vertices.
                indices.push_back(static_cast<uint16_t>(local[v]));
            }
        }
        const Float4 factor = rgbaOf(material.colour);
        std::vector<Float3> positions, normals;
        std::vector<Float4> colours;
        bool anyNormal = false;
        for (uint32_t v : used) {
            const MeshVertex& vertex = object.vertices[v];
            positions.push_back(scenePoint(vertex.position));
            normals.push_back(scenePoint(vertex.normal));
            // Normals that are all zero give no direction, and glTF wants unit length, so the
            // attribute is then left out.
            anyNormal = anyNormal || !(vertex.normal == Vec3{0, 0, 0});
            Float4 c = rgbaOf(vertex.diffuse);
            // glTF multiplies the vertex colour by the material's factor, so the factor is divided
            // out first: 0.4 under a factor of 0.8 is stored as 0.5. A vertex brighter than the
            // factor is capped at 1, and a zero factor gets 1 to avoid dividing by zero, as the
            // product is 0 anyway.
            for (size_t k = 0; k < 4; ++k) c[k] = factor[k] > 0 ? std::min(c[k] / factor[k], 1.0f) : 1.0f;
            colours.push_back(c);
        }
        json attributes = {{"POSITION", out_.floats(positions, true)}, {"COLOR_0", out_.floats(colours)}};
        if (anyNormal) attributes["NORMAL"] = out_.floats(normals);

        // Layer 0's UVs are set 0; each further textured layer's UVs are a
        // set of their own unless an earlier set has the same values.
        std::vector<std::vector<Float2>> sets;
        std::array<int, kTextureLayerCount> setOfLayer{};
        for (const TexturedLayer& t : kTexturedLayers) {
            if (t.layer != 0 && !hasTexture(material, t)) continue;
            std::vector<Float2> uvs;
            for (uint32_t v : used) {
                const float(&uv)[2] = object.vertices[v].uv[t.layer];
                uvs.push_back({uv[0], uv[1]});
            }
            const auto same = std::find(sets.begin(), sets.end(), uvs);
            // When no earlier set matches, this is the index the new set is about to take. If
            // layers 0 and 2 agree and layer 4 differs, they get 0, 0 and 1.
            setOfLayer[t.layer] = static_cast<int>(same - sets.begin());
            if (same == sets.end()) {
                attributes["TEXCOORD_" + std::to_string(sets.size())] = out_.floats(uvs);
                sets.push_back(std::move(uvs));
            }
        }
        return {{"attributes", std::move(attributes)},
                {"indices", out_.indices(indices)},
                {"material", materialOf(material, setOfLayer)}};
    }

    // Adds a new material for each primitive, as the set numbers depend on that primitive's
    // texture coordinates; the textures behind it are shared through textureOf.
    int materialOf(const SubsetMaterial& material, const std::array<int, kTextureLayerCount>& setOfLayer) {
        const Float4 factor = rgbaOf(material.colour);
        json m = {{"pbrMetallicRoughness", {{"baseColorFactor", factor}}}};
        const auto texture = [&](uint32_t layer, ImageUse use) -> json {
            return {{"index", textureOf(material.layers[layer].texture, use)}, {"texCoord", setOfLayer[layer]}};
        };
        // The table position and the layer number passed on must name the same layer: positions 0
        // to 3 stand for layers 0, 2, 3 and 4.
        if (hasTexture(material, kTexturedLayers[0]))
            m["pbrMetallicRoughness"]["baseColorTexture"] = texture(0, ImageUse::picture);
        if (hasTexture(material, kTexturedLayers[1])) m["normalTexture"] = texture(2, ImageUse::normalMap);
        if (hasTexture(material, kTexturedLayers[2]))
            m["pbrMetallicRoughness"]["metallicRoughnessTexture"] = texture(3, ImageUse::picture);
        if (hasTexture(material, kTexturedLayers[3])) {
            m["emissiveTexture"] = texture(4, ImageUse::picture);
            // glTF's emissive factor is black by default and multiplies the map, so without this
            // the glow would vanish.
            m["emissiveFactor"] = {1, 1, 1};
        }
        if (material.transparent != 0) {
            m["alphaMode"] = "BLEND";
            // Core glTF has just this one blend. Others, such as the additive ONE and ONE of
            // travellingLamp's bulb, are still written as BLEND and noted as left out.
            const bool over = material.srcBlend == platform::D3DBLEND_SRCALPHA &&
                              material.destBlend == platform::D3DBLEND_INVSRCALPHA;
            if (!over) leaveOut("blending other than source alpha over the rest");
        } else if (material.noShadow != 0) {
            leaveOut("surfaces casting no shadow");
        }
        if (material.layers[0].isVideo != 0) leaveOut("video clips on a diffuse layer");
        if (material.layers[1].texture != kTexWhite) leaveOut("second diffuse maps");
        if (material.lit == 0) leaveOut("unlit surfaces");
        return out_.push("materials", std::move(m));
    }

    int textureOf(uint32_t slot, ImageUse use) {
        // The use is part of the key, because a normal map and a picture from the same slot have
        // different pixels.
        const auto key = std::make_pair(slot, use);
        if (const auto found = textures_.find(key); found != textures_.end()) return found->second;
        std::vector<uint8_t> bytes;
        std::string mimeType, why;
        if (slot >= archive_.textures.size()) {
            why = "the archive has no such texture";
        } else if (imageOf(archive_.textures[slot], use, &bytes, &mimeType, &why)) {
            const int image = out_.push("images", {{"bufferView", out_.view(bytes.data(), bytes.size(), 0)},
                                                   {"mimeType", mimeType}});
            return textures_[key] = out_.push("textures", {{"source", image}});
        }
        if (error_.empty()) error_ = "texture " + std::to_string(slot) + ": " + why;
        // Failures are remembered as well, so a bad slot is not decoded again. The -1 does not
        // reach a finished file, since run gives up once error_ is set.
        return textures_[key] = -1;
    }

    // Camera 0 at its first key: the eye, with the side and up points its
    // companion curves give (cameraPath). -1 when the scene has none.
    int cameraNode() {
        // Noted ahead of the early returns, so that extra cameras are reported even if the first
        // cannot be exported. The note below uses the same words and therefore appears once.
        if (scene_.cameraCurves.size() > 1) leaveOut("the other cameras and camera moves");
        if (scene_.cameraCurves.empty()) return -1;
        const CurveSpec& eye = scene_.cameraCurves[0];
        if (eye.keys.size() > 1) leaveOut("the other cameras and camera moves");
        // Without both companions there is nothing to tell which way the camera faces, so no
        // camera is written.
        if (eye.keys.empty() || !eye.side || !eye.up || eye.side->keys.empty() || eye.up->keys.empty()) return -1;
        const auto point = [](const CurveKeySpec& k) { return Vec3{k.x, k.y, k.z}; };
        const Vec3 at = point(eye.keys[0]);
        // The companions are points beside and above the eye, so directions come from subtracting
        // it; scaling to unit length makes their distance from the eye irrelevant.
        const Vec3 side = normalize(point(eye.side->keys[0]) - at), up = normalize(point(eye.up->keys[0]) - at);
        // Undoes cameraPath, where up is forward x side: side (1, 0, 0) and up (0, 1, 0) give
        // forward (0, 0, 1).
        const Vec3 forward = cross(side, up);
        // The engine's camera frame as a placement: rows side, up, forward
        // and the eye. Mirrored, its forward is glTF's camera -z.
        const Matrix4 frame{{{side.x, side.y, side.z, 0},
                             {up.x, up.y, up.z, 0},
                             {forward.x, forward.y, forward.z, 0},
                             {at.x, at.y, at.z, 1}}};
        // No aspect ratio is given, which in glTF leaves it to the viewport.
        const json perspective = {{"yfov", kCameraFieldOfView}, {"znear", kCameraNearPlane}, {"zfar", kCameraFarPlane}};
        const int camera = out_.push("cameras", {{"type", "perspective"}, {"perspective", perspective}});
        return out_.push("nodes", {{"name", "camera"}, {"camera", camera}, {"matrix", sceneMatrix(frame)}});
    }

    const ArchiveSpec& archive_;
    const SceneSpec& scene_;
    GltfWriter out_;
    // Keyed by address: slots sharing a model, or copying the same library model, find the same
    // entry.
    std::map<const ModelSpec*, ExportedModel> models_;
    std::map<std::pair<uint32_t, ImageUse>, int> textures_;
    json lights_ = json::array();
    std::vector<int> lightNodes_;
    bool ambientWritten_ = false;
    std::vector<std::string> leftOut_;
    // Holds the first failure; while it is empty the run goes on.
    std::string error_;
};

}  // namespace

// An index beyond the archive's scenes throws from at(), whereas faults inside the scene come back
// in the result's error.
GltfExport exportSceneGltf(const ArchiveSpec& archive, uint32_t sceneIndex) {
    return SceneExporter(archive, archive.scenes.at(sceneIndex)).run();
}
