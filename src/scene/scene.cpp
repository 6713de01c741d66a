/*
 * Fills and empties scene slots and animates their placed models. A placement either gets its own
 * copy of a library model or points at another model of the same scene. Each update brings the
 * timeline to the time first, because it decides which controllers run and at what local time. The
 * own model is not animated here.
 */
#include "scene/scene.h"

#include <utility>

#include "scene/controller.h"
#include "scene/model_table.h"

SceneTable& sceneTable() {
    static SceneTable table{};
    return table;
}

Scene::Scene() : placedCount(0), lightCount(0), lights{}, drawItemCount(0) {
    for (Model& model : placed) InitModel(model);
    InitModel(own);
    InitTimeline(timeline);
}

Scene::~Scene() { ClearTimeline(timeline); }

void ReleaseScene(Scene& scene) {
    for (Model& model : scene.placed) ReleaseModel(model);
    ReleaseModel(scene.own);
    scene.placedCount = 0;
    ClearTimeline(scene.timeline);
    scene.channelOverrides.clear();
    for (Camera& camera : scene.cameras) {
        camera.curve->DestroyCurveTree();
        camera.curve->InitCurve();
    }
    // The light entries point at models and objects released above, so none may stay counted.
    scene.lightCount = 0;
    scene.drawItemCount = 0;
    scene.drawItems.clear();
}

Model* SceneModel(Scene& scene, uint32_t slot) {
    if (slot < kScenePlacementSlots) return &scene.placed[slot];
    return slot == kOwnModelSlot ? &scene.own : nullptr;
}

bool PlaceModel(Scene& scene, uint32_t slot, uint32_t index, uint8_t shared) {
    Model& model = scene.placed[slot];
    if (shared == 0) return CopyModel(model, modelTable.models[index]);
    // Only a pointer is kept, so whatever deforms the source model shows in this slot too.
    model.source = SceneModel(scene, index);
    return true;
}

void ApplyChannelOverrides(Scene& scene) {
    // Overrides apply in list order: of two naming the same entry, the last one wins.
    for (const ChannelOverride& o : scene.channelOverrides) {
        ControllerEntry& entry = SceneModel(scene, o.slot)->controllers[o.controller];
        entry.channelA = o.channelA;
        entry.channelB = o.channelB;
    }
}

void RunModelControllers(Model& model, const Timeline& timeline) {
    ControllerEntry* running[kModelControllerSlots];
    uint32_t count = 0;
    for (uint32_t i = 0; i < model.controllerCount; ++i) {
        ControllerEntry& entry = model.controllers[i];
        const uint32_t length = ControllerDuration(*entry.controller);
        float rate = 0;
        if (LookupChannel(timeline, length, entry.channelA, entry.channelB, &entry.localTime, &rate))
            running[count++] = &entry;
    }
    // In type order, entries of one type in slot order. An insertion sort:
    // std::stable_sort takes a temporary buffer from the heap on every call,
    // and nothing is allocated per frame in the animation.
    auto typeOf = [&](uint32_t i) { return static_cast<int32_t>(running[i]->type); };
    // The strict comparison leaves equal types in place: types 3, 1, 3, 2 become 1, 2, 3, 3 with
    // the first 3 still ahead.
    for (uint32_t i = 1; i < count; ++i)
        for (uint32_t j = i; j > 0 && typeOf(j - 1) > typeOf(j); --j) std::swap(running[j - 1], running[j]);
    for (uint32_t i = 0; i < count; ++i) running[i]->controller->Apply(running[i]->localTime, model);
}

void UpdateScene(Scene& scene, uint32_t time) {
    UpdateTimeline(scene.timeline, time);
    for (uint32_t i = 0; i < scene.placedCount; ++i) {
        Model& model = scene.placed[i];
        // Without the reset, this frame's deformation would add to the last one's.
        ResetModelDeformation(model);
        RunModelControllers(model, scene.timeline);
        UploadModelDeformation(model);
    }
}
