#include "show_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "mesh_builder.h"
#include "mesh_model.h"
#include "node_extras.h"
#include "node_motion.h"
#include "placing.h"
#include "scene/controller.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene_building.h"
#include "scene_space.h"
#include "scene_textures.h"
#include "scene_views.h"

namespace {

// The largest coordinate (and matrix entry) of a scene, in its units: far
// beyond what the engine's far plane (1,000) lets a camera see, and small
// enough that the squares of distances stay finite in floats.
constexpr float kSceneReach = 1e6f;
const std::string kReachText = "1,000,000 units";

bool withinReach(float value) { return std::abs(value) <= kSceneReach; }

// What the scene adds to the show, made whole before any of it is added.
struct SceneParts {
    std::vector<TextureSpec> textures;
    std::vector<ModelSpec> models;  // numbered from the size of the show's library on
    SceneSpec scene;
};

// Takes the object's vertices where the matrix puts them; a matrix that
// mirrors turns the triangles round, so that fronts stay fronts.
void bake(ObjectSpec& object, const Matrix4& m) {
    for (MeshVertex& v : object.vertices) {
        v.position = placed(m, v.position);
        const Vec3 n = v.normal;
        v.normal = normalize({n.x * m.m[0][0] + n.y * m.m[1][0] + n.z * m.m[2][0],
                              n.x * m.m[0][1] + n.y * m.m[1][1] + n.z * m.m[2][1],
                              n.x * m.m[0][2] + n.y * m.m[1][2] + n.z * m.m[2][2]});
    }
    const float determinant = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
                              m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
                              m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
    if (determinant < 0)
        for (size_t i = 0; i + 2 < object.indices.size(); i += 3) std::swap(object.indices[i + 1], object.indices[i + 2]);
}

bool sameSubset(const SubsetMaterial& a, const SubsetMaterial& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Adds a one-subset object to the objects of the same subset while they hold
// it (an object's triangles name their vertices in 16 bits), or as an object
// of its own.
void merge(std::vector<ObjectSpec>& objects, ObjectSpec part) {
    for (ObjectSpec& object : objects) {
        if (!sameSubset(object.materials[0], part.materials[0]) ||
            object.vertices.size() + part.vertices.size() > kMaxObjectVertices)
            continue;
        const auto offset = static_cast<uint16_t>(object.vertices.size());
        for (uint16_t i : part.indices) object.indices.push_back(static_cast<uint16_t>(i + offset));
        object.vertices.insert(object.vertices.end(), part.vertices.begin(), part.vertices.end());
        object.ranges = {SubsetRange{static_cast<uint32_t>(object.indices.size() / 3),
                                     static_cast<uint32_t>(object.vertices.size())}};
        object.vertexTriangles = vertexTrianglesOf(object.indices, object.vertices.size());
        return;
    }
    objects.push_back(std::move(part));
}

Vec3 meanOf(const std::vector<MeshVertex>& vertices) {
    double sum[3] = {0, 0, 0};
    for (const MeshVertex& v : vertices) {
        sum[0] += v.position.x;
        sum[1] += v.position.y;
        sum[2] += v.position.z;
    }
    const double n = static_cast<double>(vertices.size());
    return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n)};
}

// A model of a node of its own: its objects where the node starts, moved by
// its controllers and those of its custom properties, with its look. A
// model of several objects moves them as one group, which the engine turns
// about the mean of their centres.
ModelSpec modelOfNode(const ImportedScene& scene, uint32_t node, ModelSpec model, const Matrix4& start,
                      const std::string& fileName, std::vector<std::string>* warnings) {
    for (ObjectSpec& object : model.objects) bake(object, start);
    applyLook(scene.nodes[node], model.objects, fileName, warnings);
    std::vector<uint32_t> meshes;
    Vec3 centroid{0, 0, 0}, reference{0, 0, 0};
    for (uint32_t o = 0; o < model.objects.size(); ++o) {
        const Vec3 centre = meanOf(model.objects[o].vertices);
        centroid = centroid + centre;
        reference = reference + centre;
        meshes.push_back(o);
    }
    centroid = (1.0f / static_cast<float>(model.objects.size())) * centroid;
    uint32_t whole = 0;
    if (model.objects.size() > 1) {
        ObjectSpec group;
        group.isGroup = true;
        group.children = meshes;
        model.objects.push_back(std::move(group));
        whole = static_cast<uint32_t>(model.objects.size() - 1);
    }
    model.controllers = motionControllers(scene, node, centroid, reference, {whole});
    for (ControllerSpec& c : engineAnimations(scene.nodes[node], meshes, whole, fileName, warnings))
        model.controllers.push_back(std::move(c));
    return model;
}

// Whether the node's mesh needs a model of its own rather than the one its
// mesh's other nodes share.
bool needsOwnModel(const ImportedNode& node, bool moving) {
    return moving || hasEngineAnimations(node) || node.extras.count("ostrel_look") != 0;
}

class SceneAssembly {
public:
    SceneAssembly(const ShowBuilder& show, const std::string& fileName, const ImportedScene& scene,
                  SceneProblems* problems)
        : show_(show), fileName_(fileName), scene_(scene), problems_(problems),
          start_(worldMatricesAt(scene, 0)), moving_(movingNodes(scene)), meshModels_(scene.meshes.size()),
          libraryModel_(scene.meshes.size()), copySlot_(scene.meshes.size()) {}

    bool build(SceneParts* parts) {
        SceneTextures textures;
        std::string why;
        if (!sceneTextures(scene_, &textures, &why)) return error(why);
        firstTextureSlot_ = static_cast<uint32_t>(show_.textureCount());
        if (firstTextureSlot_ + textures.textures.size() > kTableTextures)
            return error(std::to_string(textures.textures.size()) + " pictures, more than the " +
                         std::to_string(kTableTextures - firstTextureSlot_) + " places left in the texture table");
        for (uint32_t n = 0; n < scene_.nodes.size(); ++n)
            for (float value : start_[n])
                if (!withinReach(value))
                    return error(nodeName(n) + ": its transform, with its parents', reaches beyond " + kReachText);
        if (!makeMeshModels(textures)) return false;
        // Counted before their models are made: each holds its motion's keys.
        const size_t animated = animatedMeshNodes();
        if (animated > kOwnModelSlot)
            return error(std::to_string(animated) + " animated meshes, more than a scene's " +
                         std::to_string(kOwnModelSlot) + " placed models");
        parts->textures = std::move(textures.textures);
        placeMeshes(parts);
        if (show_.library().size() + parts->models.size() > kTableModels)
            return error("its models do not fit in the show's library of " + std::to_string(kTableModels));
        const SceneBounds bounds = boundsOf(*parts);
        for (float value : {bounds.low.x, bounds.low.y, bounds.low.z, bounds.high.x, bounds.high.y, bounds.high.z})
            if (!withinReach(value)) return error("its meshes, where their nodes put them, reach beyond " + kReachText);
        addViews(scene_, fileName_, bounds, parts->scene, own_, &problems_->warnings);
        if (own_.objects.size() > kModelObjectSlots)
            return error(std::to_string(own_.objects.size()) + " objects in the scene's own model, more than " +
                         std::to_string(kModelObjectSlots));
        parts->scene.own = std::move(own_);
        return true;
    }

private:
    std::string nodeName(uint32_t n) const {
        return scene_.nodes[n].name.empty() ? "node " + std::to_string(n) : "node '" + scene_.nodes[n].name + "'";
    }

    bool error(const std::string& why) {
        problems_->errors.push_back(fileName_ + ": " + why);
        return false;
    }

    // Every mesh a node shows, as a model; an error for one of more objects
    // than a model holds.
    bool makeMeshModels(const SceneTextures& textures) {
        for (const ImportedNode& node : scene_.nodes) {
            if (node.mesh < 0 || meshModels_[node.mesh]) continue;
            ModelSpec model = modelOfMesh(scene_, static_cast<uint32_t>(node.mesh), textures, firstTextureSlot_);
            if (model.objects.size() + 1 > kModelObjectSlots)
                return error("mesh '" + scene_.meshes[node.mesh].name + "' makes " +
                             std::to_string(model.objects.size()) + " objects (one per material and " +
                             std::to_string(kMaxObjectVertices) + " vertices), more than a model's " +
                             std::to_string(kModelObjectSlots - 1));
            meshModels_[node.mesh] = std::move(model);
        }
        return true;
    }

    // Around the vertices of the scene's own objects and of its placements.
    SceneBounds boundsOf(const SceneParts& parts) const {
        SceneBounds bounds;
        const auto addModel = [&](const ModelSpec& model, const Matrix4& at) {
            for (const ObjectSpec& object : model.objects)
                for (const MeshVertex& v : object.vertices) bounds.add(placed(at, v.position));
        };
        addModel(own_, translation({0, 0, 0}));
        const auto libraryBase = show_.library().size();
        const std::vector<PlacementSpec>& placements = parts.scene.placements;
        for (const PlacementSpec& p : placements) {
            // A shared placement shows the model of the copy in its slot.
            const uint32_t model = p.shared != 0 ? placements[p.index].index : p.index;
            addModel(model < libraryBase ? show_.library()[model] : parts.models[model - libraryBase], p.placement);
        }
        return bounds;
    }

    size_t animatedMeshNodes() const {
        size_t count = 0;
        for (uint32_t n : meshNodes()) count += needsOwnModel(scene_.nodes[n], moving_[n]) ? 1 : 0;
        return count;
    }

    // The nodes that show a mesh with triangles.
    std::vector<uint32_t> meshNodes() const {
        std::vector<uint32_t> nodes;
        for (uint32_t n = 0; n < scene_.nodes.size(); ++n) {
            const int32_t mesh = scene_.nodes[n].mesh;
            if (mesh >= 0 && !meshModels_[mesh]->objects.empty()) nodes.push_back(n);
        }
        return nodes;
    }

    // Placements of library models, unless there would be more of them, or
    // of models, than the tables hold: then what does not move goes into
    // the scene's own model.
    void placeMeshes(SceneParts* parts) {
        const std::vector<uint32_t> nodes = meshNodes();
        std::vector<bool> meshSeen(scene_.meshes.size(), false);
        size_t models = 0;
        for (uint32_t n : nodes) {
            const auto mesh = static_cast<size_t>(scene_.nodes[n].mesh);
            if (needsOwnModel(scene_.nodes[n], moving_[n])) {
                ++models;
            } else if (!meshSeen[mesh]) {
                ++models;
                meshSeen[mesh] = true;
            }
        }
        const bool mergeStill = nodes.size() > kOwnModelSlot || show_.library().size() + models > kTableModels;
        const auto libraryBase = static_cast<uint32_t>(show_.library().size());
        for (uint32_t n : nodes) {
            const auto mesh = static_cast<size_t>(scene_.nodes[n].mesh);
            const Matrix4 start = engineMatrix(start_[n]);
            if (needsOwnModel(scene_.nodes[n], moving_[n])) {
                parts->models.push_back(
                    modelOfNode(scene_, n, *meshModels_[mesh], start, fileName_, &problems_->warnings));
                const auto model = static_cast<uint32_t>(libraryBase + parts->models.size() - 1);
                parts->scene.placements.push_back(copyOf(model, {0, 0, 0}));
            } else if (mergeStill) {
                for (ObjectSpec object : meshModels_[mesh]->objects) {
                    bake(object, start);
                    merge(own_.objects, std::move(object));
                }
            } else {
                if (!libraryModel_[mesh]) {
                    parts->models.push_back(*meshModels_[mesh]);
                    libraryModel_[mesh] = static_cast<uint32_t>(libraryBase + parts->models.size() - 1);
                }
                const size_t slot = parts->scene.placements.size();
                parts->scene.placements.push_back(repeatOf(*libraryModel_[mesh], copySlot_[mesh], slot, start));
            }
        }
    }

    const ShowBuilder& show_;
    const std::string& fileName_;
    const ImportedScene& scene_;
    SceneProblems* problems_;
    std::vector<ColumnMatrix> start_;  // each node's world matrix at the start
    std::vector<bool> moving_;
    std::vector<std::optional<ModelSpec>> meshModels_;
    std::vector<std::optional<uint32_t>> libraryModel_;  // per mesh: its model in the show's library
    std::vector<std::optional<uint32_t>> copySlot_;      // per mesh: the slot of its first placement
    uint32_t firstTextureSlot_ = 0;
    ModelSpec own_;
};

}  // namespace

float lightRange(const ImportedPointLight& light) {
    float range = std::sqrt(light.intensity);
    if (light.range > 0) range = std::min(range, light.range);
    return std::min(range, kLongestLightRange);
}

bool addImportedScene(ShowBuilder& show, const std::string& name, const std::string& fileName,
                      const ImportedScene& scene, SceneProblems* problems) {
    SceneParts parts;
    SceneAssembly assembly(show, fileName, scene, problems);
    if (!assembly.build(&parts)) return false;
    for (TextureSpec& texture : parts.textures) show.texture(std::move(texture));
    for (ModelSpec& model : parts.models) show.model(std::move(model));
    show.scene(name, std::move(parts.scene));
    return true;
}
