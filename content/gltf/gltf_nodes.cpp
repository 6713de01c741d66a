/*
 * Builds the scene's cameras, lights and nodes, then links the nodes into a hierarchy. Cameras and
 * lights come first, because some are left out and the nodes need the tables that turn file
 * indices into scene indices. Meshes must already be in the scene, since mesh references are
 * checked against that list. convertNodes fills in each node by itself, and only when all exist
 * does linkHierarchy set parents and children, as a child may come later in the file than its
 * parent. Broken references and loops throw ImportError.
 */
#include <tiny_gltf.h>

#include "gltf_conversion.h"

namespace {

// The file's cameras, perspective ones as read; returns the index of each
// file camera among them (-1: left out).
std::vector<int32_t> convertCameras(const tinygltf::Model& model, ImportWarnings& warnings, ImportedScene& scene) {
    std::vector<int32_t> imported;
    for (size_t i = 0; i < model.cameras.size(); ++i) {
        const tinygltf::Camera& camera = model.cameras[i];
        const std::string what = describeObject("camera", camera.name, i);
        if (camera.type != "perspective") {
            warnings.add(what + ": " + camera.type + " cameras are left out");
            // Holds the place of the camera left out, so the table stays indexed by file camera.
            // With an orthographic camera before a perspective one it is {-1, 0}, and a node
            // naming camera 0 ends up with none rather than an error.
            imported.push_back(-1);
            continue;
        }
        const tinygltf::PerspectiveCamera& lens = camera.perspective;
        const ImportedCamera read{camera.name, finiteFloat(lens.yfov, what + ": yfov"),
                                  finiteFloat(lens.aspectRatio, what + ": aspect ratio"),
                                  finiteFloat(lens.znear, what + ": znear"), finiteFloat(lens.zfar, what + ": zfar")};
        if (!(read.yfov > 0 && read.yfov < 3.14159f)) throw ImportError(what + ": yfov is not between 0 and pi");
        // 0 passes: the library reports it when the file gives no aspect ratio.
        if (read.aspect < 0) throw ImportError(what + ": the aspect ratio is negative");
        if (!(read.znear > 0)) throw ImportError(what + ": znear is not above 0");
        // A zfar of 0 is likewise one the file did not give, so it is exempt; any other must lie
        // beyond znear, which also rules out negative ones.
        if (read.zfar != 0 && !(read.zfar > read.znear)) throw ImportError(what + ": zfar is not beyond znear");
        imported.push_back(static_cast<int32_t>(scene.cameras.size()));
        scene.cameras.push_back(read);
    }
    return imported;
}

// The same for the lights (KHR_lights_punctual): point lights only.
std::vector<int32_t> convertLights(const tinygltf::Model& model, ImportWarnings& warnings, ImportedScene& scene) {
    std::vector<int32_t> imported;
    for (size_t i = 0; i < model.lights.size(); ++i) {
        const tinygltf::Light& light = model.lights[i];
        const std::string what = describeObject("light", light.name, i);
        if (light.type != "point") {
            warnings.add(what + ": " + light.type + " lights are left out");
            imported.push_back(-1);
            continue;
        }
        // White is the colour of a light that gives none. Intensity and range may be 0; only
        // negative values are refused.
        ImportedPointLight read{light.name, {1, 1, 1}, finiteFloat(light.intensity, what + ": intensity"),
                                finiteFloat(light.range, what + ": range")};
        if (!light.color.empty()) read.colour = finiteFloats<3>(light.color, what + ": colour");
        if (read.intensity < 0 || read.range < 0) throw ImportError(what + ": a negative intensity or range");
        imported.push_back(static_cast<int32_t>(scene.lights.size()));
        scene.lights.push_back(read);
    }
    return imported;
}

ImportedTransform transformOf(const tinygltf::Node& node, const std::string& what) {
    ImportedTransform transform;
    // The library reads no translation, rotation or scale beside a matrix.
    if (!node.matrix.empty()) {
        // Matrix and separate parts exclude each other, so isMatrix tells which of the two holds
        // the node's transform.
        transform.isMatrix = true;
        transform.matrix = finiteFloats<16>(node.matrix, what + ": matrix");
        return transform;
    }
    // A part the file leaves out keeps the default of ImportedTransform. One that is given must
    // have the exact number of finite values, or finiteFloats throws.
    if (!node.translation.empty()) transform.translation = finiteFloats<3>(node.translation, what + ": translation");
    if (!node.rotation.empty()) transform.rotation = finiteFloats<4>(node.rotation, what + ": rotation");
    if (!node.scale.empty()) transform.scale = finiteFloats<3>(node.scale, what + ": scale");
    return transform;
}

// A file index into the list `imported` maps (-1 stays -1).
int32_t mapped(int index, const std::vector<int32_t>& imported, const std::string& what, const char* kind) {
    // Two ways to get -1: here the node names nothing, while at the end it names something that
    // exists but was left out. Other indices outside the table are errors.
    if (index == -1) return -1;
    if (index < 0 || static_cast<size_t>(index) >= imported.size())
        throw ImportError(what + ": " + kind + " " + std::to_string(index) + " does not exist");
    return imported[static_cast<size_t>(index)];
}

Extras extrasOf(const tinygltf::Value& extras, const std::string& what, ImportWarnings& warnings) {
    Extras result;
    // Extras may be any JSON value; one that is not an object has no keys to keep and is passed
    // over without a warning.
    if (!extras.IsObject()) return result;
    for (const std::string& key : extras.Keys()) {
        const tinygltf::Value& value = extras.Get(key);
        // Integers and reals both become doubles, and booleans 1 or 0, so an entry holds either a
        // double or a string. Arrays, objects and null are left out by name.
        if (value.IsNumber())
            result.emplace(key, value.GetNumberAsDouble());
        else if (value.IsBool())
            result.emplace(key, value.Get<bool>() ? 1.0 : 0.0);
        else if (value.IsString())
            result.emplace(key, value.Get<std::string>());
        else
            warnings.add(what + ": extras '" + key + "' is neither a number nor a string and is left out");
    }
    return result;
}

// The node's light sits in an extension, so its index has not been checked for type. -2 makes
// mapped throw, where -1 would pass as a node without a light.
int lightIndexOf(const tinygltf::Node& node) {
    const auto found = node.extensions.find("KHR_lights_punctual");
    if (found == node.extensions.end()) return -1;
    const tinygltf::Value& light = found->second.Get("light");
    // Not an index at all: one that names no light.
    return light.IsInt() ? light.Get<int>() : -2;
}

// Gives every child its parent; a node may have one parent at most and no
// node may be its own ancestor.
void linkHierarchy(const tinygltf::Model& model, std::vector<ImportedNode>& nodes) {
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        for (const int child : model.nodes[i].children) {
            if (child < 0 || static_cast<size_t>(child) >= nodes.size())
                throw ImportError(describeObject("node", nodes[i].name, i) + ": child " + std::to_string(child) +
                                  " does not exist");
            ImportedNode& node = nodes[static_cast<size_t>(child)];
            // A child listed twice by the same parent is caught here too. Once this loop is done
            // each node has at most one parent, so the walk below has a single way up from each
            // node.
            if (node.parent != -1)
                throw ImportError(describeObject("node", node.name, static_cast<size_t>(child)) + " has two parents");
            node.parent = static_cast<int32_t>(i);
            nodes[i].children.push_back(static_cast<uint32_t>(child));
        }
    }
    // Each node's chain of parents must end at a root; walked once each.
    enum class Walk : uint8_t { notYet, onPath, reachesRoot };
    // A walk goes up from `start` until it meets a root or a node already seen. onPath marks only
    // the current walk, since its nodes are settled before the next begins. If node 0 has parent 1
    // and node 1 has parent 0, the walk marks 0, then 1, and comes back to 0 while it is onPath: a
    // loop. A node listed as its own child is found in the same way.
    std::vector<Walk> state(nodes.size(), Walk::notYet);
    std::vector<size_t> path;
    for (size_t start = 0; start < nodes.size(); ++start) {
        path.clear();
        int32_t at = static_cast<int32_t>(start);
        while (at != -1 && state[static_cast<size_t>(at)] == Walk::notYet) {
            state[static_cast<size_t>(at)] = Walk::onPath;
            path.push_back(static_cast<size_t>(at));
            at = nodes[static_cast<size_t>(at)].parent;
        }
        if (at != -1 && state[static_cast<size_t>(at)] == Walk::onPath)
            throw ImportError(describeObject("node", nodes[static_cast<size_t>(at)].name, static_cast<size_t>(at)) +
                              " is its own ancestor");
        // The walk ended at a root or at a node known to reach one, so that holds for its whole
        // path. Later walks stop there, which keeps the work linear even for one long chain.
        for (const size_t node : path) state[node] = Walk::reachesRoot;
    }
}

}  // namespace

void convertNodes(const tinygltf::Model& model, ImportWarnings& warnings, ImportedScene& scene) {
    const std::vector<int32_t> cameras = convertCameras(model, warnings, scene);
    const std::vector<int32_t> lights = convertLights(model, warnings, scene);
    // Each file mesh has its scene mesh at the same index, so this table maps every index to
    // itself; it lets mapped do the range check for meshes as well.
    std::vector<int32_t> meshes(scene.meshes.size());
    for (size_t i = 0; i < meshes.size(); ++i) meshes[i] = static_cast<int32_t>(i);
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& node = model.nodes[i];
        const std::string what = describeObject("node", node.name, i);
        ImportedNode imported;
        imported.name = node.name;
        imported.transform = transformOf(node, what);
        imported.mesh = mapped(node.mesh, meshes, what, "mesh");
        imported.camera = mapped(node.camera, cameras, what, "camera");
        imported.light = mapped(lightIndexOf(node), lights, what, "light");
        imported.extras = extrasOf(node.extras, what, warnings);
        if (node.skin != -1) warnings.add(what + ": its skin is left out");
        // One node for each of the file's, none skipped: linkHierarchy and the animation channels
        // use file indices on this list.
        scene.nodes.push_back(std::move(imported));
    }
    linkHierarchy(model, scene.nodes);
}
