#pragma once
#include <cstdint>
#include <vector>

#include "mesh_builder.h"
#include "model_writer.h"
#include "platform/gfx/d3d9_types.h"
#include "scene_writer.h"

// Pieces that models and scenes of our shows are put together from.

// Every controller of our models runs on this channel of its scene's
// timeline, which each scene switches on at its start.
constexpr uint8_t kAnimationChannelA = 0;
constexpr uint8_t kAnimationChannelB = 1;

constexpr float kTurn = 6.2831853f;

// A controller of the type on the animation channel, moving the targets
// (object numbers of its model) through the keys.
ControllerSpec controller(uint32_t type, std::vector<uint32_t> targets, std::vector<ControllerKeySpec> keys);
// Turns about the axes given (in turns) evenly over the period, again and again.
ControllerSpec spin(Vec3 turns, uint32_t periodMs, std::vector<uint32_t> targets = {0});
// A colour key: red, green and blue in the low three bytes of values[0].
ControllerKeySpec colourKey(uint32_t durationMs, uint32_t red, uint32_t green, uint32_t blue);
// A texture-coordinate key: the u and v values of every layer (scales for
// the scale controller, offsets for the offset controller).
ControllerKeySpec layersKey(uint32_t durationMs, const float (&u)[5], const float (&v)[5]);
// The device material of every frame of our shows: white diffuse and
// ambient reflectance, no specular or emissive colour.
platform::D3DMATERIAL9 whiteMaterial();

ModelSpec single(ObjectSpec object, std::vector<ControllerSpec> controllers = {});

// A camera key: the eye and the point it looks at, with y up.
struct CameraKey {
    float timeMs;
    Vec3 eye;
    Vec3 target;
};
// The eye curve with the side and up companions the camera needs.
CurveSpec cameraPath(const std::vector<CameraKey>& keys);

// A scene's own model: the objects given and the ambient light source.
ModelSpec ownModel(uint32_t ambientColour, std::vector<ObjectSpec> objects);

PlacementSpec copyOf(uint32_t model, Vec3 at);
PlacementSpec sharedOf(uint32_t slot, Vec3 at);

// Every subset of every slot, the own model first, transparent subsets
// after all others (their blend factors stay set for what follows them).
std::vector<DrawItem> drawList(const SceneSpec& scene, const std::vector<ModelSpec>& library);
