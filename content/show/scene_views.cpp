/*
 * Turns an imported scene's cameras and point lights into the engine's form: camera curves go into
 * the SceneSpec, and lights become marker objects in the ModelSpec, with move controllers for
 * those whose node moves. Cameras come first, because a scene without point lights gets one placed
 * relative to camera 0, which is the scene's first camera or else a front view computed from the
 * bounds. An ambient marker is always added last. Cameras and lights beyond the engine's limits
 * are left out with a warning instead of failing the scene.
 */
#include "scene_views.h"

#include <algorithm>
#include <cmath>

#include "mesh_builder.h"
#include "node_extras.h"
#include "node_motion.h"
#include "scene/camera.h"
#include "scene/controller.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene_building.h"
#include "scene_space.h"
#include "show_scene.h"

namespace {

// A camera's field of view closer than this to the engine's is no mismatch.
constexpr float kFieldOfViewSlack = 0.5f * kPi / 180;

std::string nodeName(const ImportedScene& scene, uint32_t node) {
    const std::string& name = scene.nodes[node].name;
    return name.empty() ? "node " + std::to_string(node) : name;
}

// Clamps before scaling, so channels outside 0 to 1 cannot spill into a neighbouring byte of the
// packed colour; adding 0.5 rounds to nearest, so 0.5 gives 128.
uint32_t colourByteOf(float channel) {
    return static_cast<uint32_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The marker's colour: RGB, and the range in the alpha (range / 20 x 255).
uint32_t markerColour(Float3 colour, float range) {
    // The lower bound of 1 keeps a very short range from being stored as 0; ranges past the
    // longest one saturate at 255.
    const auto alpha = std::clamp<uint32_t>(colourByteOf(range / kLongestLightRange), 1, 255);
    return alpha << 24 | colourByteOf(colour[0]) << 16 | colourByteOf(colour[1]) << 8 | colourByteOf(colour[2]);
}

Vec3 centreOf(const SceneBounds& b) { return b.empty ? Vec3{0, 0, 0} : 0.5f * (b.low + b.high); }

// Half the box's diagonal, so the ball reaches the corners. The floor of 0.01 keeps a single-point
// scene from putting the front view's eye on its own target.
float radiusOf(const SceneBounds& b) {
    if (b.empty) return 1.0f;
    const Vec3 d = b.high - b.low;
    return std::max(0.5f * std::sqrt(dot(d, d)), 0.01f);
}

// From the scene's front (its +z, the engine's -z), far enough back that a
// ball around the box fits the engine's field of view.
CurveSpec frontView(const SceneBounds& bounds) {
    const Vec3 centre = centreOf(bounds);
    // The sine, not the tangent, because the view's edge must touch the ball: at 45 degrees a
    // radius of 1 needs a distance of about 2.61.
    const float distance = radiusOf(bounds) / std::sin(kCameraFieldOfView / 2);
    return cameraPath({{0, centre - Vec3{0, 0, distance}, centre}});
}

void addCameras(const ImportedScene& scene, const std::string& fileName, const SceneBounds& bounds, SceneSpec& spec,
                std::vector<std::string>* warnings) {
    for (uint32_t n = 0; n < scene.nodes.size(); ++n) {
        const int32_t camera = scene.nodes[n].camera;
        if (camera < 0) continue;
        const std::string where = fileName + ": camera '" + nodeName(scene, n) + "': ";
        // Skips instead of stopping the loop, so that every camera past the limit gets its own
        // warning.
        if (spec.cameraCurves.size() == kSceneCameras) {
            warnings->push_back(where + "a scene has at most " + std::to_string(kSceneCameras) + " cameras; left out");
            continue;
        }
        const float fov = scene.cameras[camera].yfov;
        if (std::abs(fov - kCameraFieldOfView) > kFieldOfViewSlack)
            warnings->push_back(where + "drawn with the engine's 45° field of view, not " +
                                std::to_string(static_cast<int>(std::lround(fov * 180 / kPi))) + "°");
        spec.cameraCurves.push_back(cameraCurve(scene, n));
    }
    // Guarantees at least one curve, which addLonelyLight relies on when it reads camera 0.
    if (spec.cameraCurves.empty()) spec.cameraCurves.push_back(frontView(bounds));
}

Vec3 keyPoint(const CurveSpec& curve) { return {curve.keys[0].x, curve.keys[0].y, curve.keys[0].z}; }

// The lights of a scene without any: a white light above and beside camera
// 0, lighting the middle of the scene at full strength.
void addLonelyLight(const SceneSpec& spec, const SceneBounds& bounds, ModelSpec& own) {
    const CurveSpec& camera = spec.cameraCurves[0];
    const Vec3 eye = keyPoint(camera);
    const Vec3 centre = centreOf(bounds);
    const Vec3 toCentre = centre - eye;
    const float distance = std::sqrt(dot(toCentre, toCentre));
    const Vec3 side = normalize(keyPoint(*camera.side) - eye), up = normalize(keyPoint(*camera.up) - eye);
    // A quarter of the distance along each of the two directions: an eye 4 units from the centre
    // puts the light 1 unit to the side and 1 up.
    const Vec3 at = eye + (0.25f * distance) * (side + up);
    const Vec3 reach = centre - at;
    own.objects.push_back(
        lightMarker(at, kSubsetPointLight, markerColour({1, 1, 1}, std::min(std::sqrt(dot(reach, reach)), kLongestLightRange))));
}

// Only moves matter to a light: the engine lights from its marker's centre.
std::vector<ControllerSpec> lightMoves(const ImportedScene& scene, uint32_t node, Vec3 at, uint32_t marker) {
    // The marker's own centre serves as both centroid and reference, so the move keys are simply
    // the centre's positions over time, and dropping the scale and rotate controllers leaves that
    // path unchanged.
    std::vector<ControllerSpec> moves;
    for (ControllerSpec& c : motionControllers(scene, node, at, at, {marker}))
        if (c.header.type == kMoveController) moves.push_back(std::move(c));
    return moves;
}

// The point lights; how many.
uint32_t addLights(const ImportedScene& scene, const std::string& fileName, ModelSpec& own,
                   std::vector<std::string>* warnings) {
    const std::vector<ColumnMatrix> start = worldMatricesAt(scene, 0);
    const std::vector<bool> moving = movingNodes(scene);
    uint32_t lights = 0;
    for (uint32_t n = 0; n < scene.nodes.size(); ++n) {
        const int32_t light = scene.nodes[n].light;
        if (light < 0) continue;
        const std::string where = fileName + ": light '" + nodeName(scene, n) + "': ";
        // The ambient light takes one of the scene's places.
        if (lights == kSceneLights - 1) {
            warnings->push_back(where + "a scene has at most " + std::to_string(kSceneLights - 1) +
                                " point lights; left out");
            continue;
        }
        const ImportedPointLight& source = scene.lights[light];
        const Matrix4 m = engineMatrix(start[n]);
        // Engine matrices use row vectors, so the fourth row holds the node's position at time 0.
        const Vec3 at{m.m[3][0], m.m[3][1], m.m[3][2]};
        own.objects.push_back(lightMarker(at, kSubsetPointLight, markerColour(source.colour, lightRange(source))));
        ++lights;
        if (!moving[n]) continue;
        // The controllers target the marker by its index in own.objects, so it must already have
        // been appended, and later code may only append after it.
        std::vector<ControllerSpec> moves = lightMoves(scene, n, at, static_cast<uint32_t>(own.objects.size() - 1));
        // Checked before anything is added, counting controllers the model already has. A light
        // that does not fit keeps its marker and still counts as a light.
        if (own.controllers.size() + moves.size() > kModelControllerSlots) {
            warnings->push_back(where + "stays where it starts: a scene moves at most " +
                                std::to_string(kModelControllerSlots) + " lights");
            continue;
        }
        for (ControllerSpec& c : moves) own.controllers.push_back(std::move(c));
    }
    return lights;
}

}  // namespace

// The first point becomes both corners. The flag is cleared last because both lines above it still
// read it.
void SceneBounds::add(Vec3 p) {
    low = empty ? p : Vec3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = empty ? p : Vec3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    empty = false;
}

void addViews(const ImportedScene& scene, const std::string& fileName, const SceneBounds& bounds, SceneSpec& spec,
              ModelSpec& own, std::vector<std::string>* warnings) {
    addCameras(scene, fileName, bounds, spec, warnings);
    const bool lonely = addLights(scene, fileName, own, warnings) == 0;
    if (lonely) addLonelyLight(spec, bounds, own);
    const std::optional<uint32_t> ambient = sceneAmbient(scene, fileName, warnings);
    own.objects.push_back(
        lightMarker({0, 0, 0}, kSubsetAmbientLight, ambient ? *ambient : lonely ? kLonelyAmbient : kSceneAmbient));
}
