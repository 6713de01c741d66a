#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/d3d9.h"
#include "scene/camera.h"
#include "scene/mesh_records.h"
#include "scene/scene_object.h"
#include "scene/timeline.h"

// What one layer of a frame shows: placed library models, a model of its
// own, five cameras, a timeline for the controllers of its models, the
// lights found in its light-source subsets and a precomputed draw list.

constexpr uint32_t kScenePlacementSlots = 50;
constexpr uint32_t kOwnModelSlot = 50;  // how placements and overrides name the own model
constexpr uint32_t kSceneCameras = 5;
constexpr uint32_t kSceneLights = 30;
constexpr uint32_t kSceneTableSlots = 10;

// A light of the scene and the object it comes from. The light's colour,
// position and range follow the object each frame (UpdateSceneLight).
struct SceneLight {
    uint8_t isAmbient;
    platform::D3DLIGHT9 light;
    Model* model;
    SceneObject* object;
};

// One entry of the draw list, as stored. Drawing reads subset, slotKey and
// object; the copies of the subset's records are not read.
struct DrawItem {
    SubsetMaterial material;
    SubsetRange range;
    uint32_t subset;
    uint32_t slotKey;  // 0: the own model; k >= 1: placement slot k - 1
    uint32_t object;   // object slot within that model
};
static_assert(sizeof(DrawItem) == 304);

// Gives one controller entry of a placed model another channel, so that
// copies of a library model can run on different channels.
struct ChannelOverride {
    uint32_t slot;  // placement slot, or kOwnModelSlot
    uint32_t controller;
    uint8_t channelA;
    uint8_t channelB;
    uint8_t unused[2];
};
static_assert(sizeof(ChannelOverride) == 12);

struct Scene {
    uint32_t placedCount;
    Model placed[kScenePlacementSlots];
    Model own;
    Timeline timeline;
    std::vector<ChannelOverride> channelOverrides;
    Camera cameras[kSceneCameras];
    uint32_t lightCount;
    SceneLight lights[kSceneLights];
    uint32_t drawItemCount;
    std::vector<DrawItem> drawItems;

    // Empty models, an empty timeline, cameras with empty curves.
    Scene();
    // Frees the override and draw lists and the timeline; the cameras free
    // their curves. The models are not released (see ReleaseScene).
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};

struct SceneTable {
    uint32_t count;  // slots filled by the scene section
    Scene scenes[kSceneTableSlots];
};
// The scene slots, built on first use: their empty state writes all of the
// table's 12 MB, which a run that shows no scene (--help, the tools) should
// not pay for before main.
SceneTable& sceneTable();

// Releases everything the scene holds and leaves it as constructed. The
// presentation never calls it; loading a slot again, tools and tests do.
void ReleaseScene(Scene& scene);

// The model of a placement slot (0 .. 49) or the own model (50); null for
// other numbers.
Model* SceneModel(Scene& scene, uint32_t slot);

// Fills placement slot i, whose placement matrix is already written: a copy
// of ModelTable slot index (shared = 0) or, shared != 0, a slot that draws
// the objects of the scene's model with that number (SceneModel) through
// slot i's own placement. The caller has checked the index. False when the
// device refused a buffer of the copy (CopyModel).
bool PlaceModel(Scene& scene, uint32_t slot, uint32_t index, uint8_t shared);

// Sets the channel pair of the controller entries the overrides name. The
// caller has checked that each names a model and a controller entry.
void ApplyChannelOverrides(Scene& scene);

// The light-source subsets of the scene (kind 2 point lights, and the first
// kind 3 subset as the ambient light); at most kSceneLights are taken.
uint32_t CountSceneLights(const Scene& scene);
// The light list, ambient entry first; then the own model's working arrays
// are reset to its rest vertices.
void BuildLightList(Scene& scene);
// Position, range and colour of a light from its object's working vertices.
void UpdateSceneLight(SceneLight& light);

// Brings the scene's timeline to the time and animates every placed model:
// reset, run the controllers whose channels are on, upload.
void UpdateScene(Scene& scene, uint32_t time);
// Applies the controllers of the model whose channels are on in the
// timeline, at their local times, in ascending type order (as signed).
void RunModelControllers(Model& model, const Timeline& timeline);
