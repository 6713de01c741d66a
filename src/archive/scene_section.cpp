// The scene section. Every count is checked against its fixed table and
// against the bytes left before anything is allocated or written, and every
// index (library model, placement slot, controller entry, draw item target,
// timeline channel) must name something that exists.
#include "archive/scene_section.h"

#include <string>

#include "archive/model_section.h"
#include "archive/section_checks.h"
#include "archive/sections.h"

namespace {

constexpr const char* kSceneSection = "scene";
// One record is an index (4 bytes), a shared flag (1) and a matrix (64), so 4 + 1 + 64 = 69. It
// has to match the reads in readPlacements, or the fit check judges the count by the wrong size.
constexpr uint32_t kPlacementRecordSize = 69;

std::string number(uint64_t value) { return std::to_string(value); }

bool readPlacements(DataCursor& cursor, Scene& scene) {
    const uint32_t count = ReadCount(cursor);
    if (!CheckCount(count, kScenePlacementSlots, kSceneSection, "placements") ||
        !CheckRecordsFit(cursor, count, kPlacementRecordSize, kSceneSection, "placement count"))
        return false;
    scene.placedCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = ReadCount(cursor);
        uint8_t shared = 0;
        ReadU8(cursor, shared);
        ReadBytes(cursor, &scene.placed[i].placement, sizeof(Matrix4));
        // The flag decides what index means. At 0 it is a library model number, so it must be
        // below modelTable.count; otherwise it is a slot of this scene, and kOwnModelSlot itself
        // is still allowed.
        if (shared == 0 && index >= modelTable.count)
            return RejectSection(kSceneSection, "placement " + number(i) + " copies library model " + number(index) +
                                               ", but the library holds " + number(modelTable.count));
        if (shared != 0 && index > kOwnModelSlot)
            return RejectSection(kSceneSection, "placement " + number(i) + " shares slot " + number(index) +
                                               " (slots 0 to 49, 50 for the own model)");
        // The matrix is already in the slot and the index has passed its check when PlaceModel
        // gets them.
        if (!PlaceModel(scene, i, index, shared)) return false;
    }
    return true;
}

bool readCameraCurves(DataCursor& cursor, Scene& scene) {
    const uint32_t count = ReadCount(cursor);
    if (!CheckCount(count, kSceneCameras, kSceneSection, "camera curves")) return false;
    // Curves go straight into the nodes the cameras already have, so a count below kSceneCameras
    // leaves the later cameras' curves unread. Curve records vary in length with their subtrees,
    // so no size check is made up front.
    for (uint32_t c = 0; c < count; ++c)
        if (!LoadCurve(cursor, *scene.cameras[c].curve, kSceneSection)) return false;
    return true;
}

bool checkChannel(uint8_t a, uint8_t b, const char* what) {
    if (IsValidChannel(a, b)) return true;
    return RejectSection(kSceneSection, std::string(what) + " channel (" + number(a) + ", " + number(b) +
                                       ") beyond the channel table");
}

}  // namespace

bool ReadTimelineEntries(DataCursor& cursor, Timeline& timeline, const char* sectionName) {
    const uint32_t listed = ReadCount(cursor);
    // If 10 entries are listed and the bytes hold three and a half, count is 3. Should entry 1
    // then be bad, 3 - 1 - 1 = 1 entry is skipped, and EndAtCutRecord drops the half one. A short
    // block alone is no error.
    const uint32_t count = WholeRecordsLeft(cursor, listed, sizeof(TimelineEntry));
    for (uint32_t i = 0; i < count; ++i) {
        TimelineEntry entry{};
        ReadBytes(cursor, &entry, sizeof entry);
        if (!IsValidChannel(entry.channelA, entry.channelB)) {
            // The entries after it are passed over, so the block ends where it should.
            SkipBytes(cursor, (count - i - 1) * static_cast<uint32_t>(sizeof(TimelineEntry)));
            if (count < listed) EndAtCutRecord(cursor);
            return RejectSection(sectionName, "timeline entry " + number(i) + " names channel (" +
                                                  number(entry.channelA) + ", " + number(entry.channelB) +
                                                  ") beyond the channel table");
        }
        AddTimelineEntry(timeline, entry);
    }
    if (count < listed) EndAtCutRecord(cursor);
    return true;
}

namespace {

bool readChannelOverrides(DataCursor& cursor, Scene& scene) {
    const uint32_t count = ReadCount(cursor);
    // Checked before the resize, so a huge count in damaged data cannot ask for a huge allocation.
    // It also keeps the 32-bit byte size passed to ReadBytes from wrapping.
    if (!CheckRecordsFit(cursor, count, sizeof(ChannelOverride), kSceneSection, "channel override count")) return false;
    scene.channelOverrides.resize(count);
    ReadBytes(cursor, scene.channelOverrides.data(), count * static_cast<uint32_t>(sizeof(ChannelOverride)));
    for (const ChannelOverride& o : scene.channelOverrides) {
        // The slot is looked up in the scene itself, so the models must be in place by now. The
        // null test has to stay ahead of the controllerCount read.
        const Model* model = SceneModel(scene, o.slot);
        if (model == nullptr || o.controller >= model->controllerCount)
            return RejectSection(kSceneSection, "a channel override names controller " + number(o.controller) +
                                               " of slot " + number(o.slot) + ", which has none such");
        if (!checkChannel(o.channelA, o.channelB, "a channel override gives")) return false;
    }
    // Runs only after the whole list has passed, so a list with one bad override is not applied in
    // part.
    ApplyChannelOverrides(scene);
    return true;
}

// The object a draw item names must be a mesh with that subset.
bool checkDrawItem(Scene& scene, const DrawItem& item, uint32_t i) {
    const std::string which = "draw item " + number(i);
    // Keys are one higher than placement indexes because 0 means the own model. With 3 placements,
    // keys 0 to 3 are valid and key 3 is placed[2], hence > and not >=.
    if (item.slotKey > scene.placedCount)
        return RejectSection(kSceneSection, which + " names slot key " + number(item.slotKey) + " of a scene with " +
                                           number(scene.placedCount) + " placements");
    const Model* model = item.slotKey == 0 ? &scene.own : &scene.placed[item.slotKey - 1];
    // A model with a source is checked against the source's objects and subsets, not its own.
    if (model->source != nullptr) model = model->source;
    // The range test must come first, since the isGroup test indexes objects with a number from
    // the data.
    if (item.object >= model->objectCount || model->objects[item.object].isGroup)
        return RejectSection(kSceneSection, which + " names object " + number(item.object) + ", which is no mesh");
    if (item.subset >= model->objects[item.object].subsetCount)
        return RejectSection(kSceneSection, which + " names subset " + number(item.subset) + " of an object with " +
                                           number(model->objects[item.object].subsetCount) + " subsets");
    return true;
}

bool readDrawItems(DataCursor& cursor, Scene& scene) {
    const uint32_t count = ReadCount(cursor);
    if (!CheckRecordsFit(cursor, count, sizeof(DrawItem), kSceneSection, "draw item count")) return false;
    scene.drawItems.resize(count);
    ReadBytes(cursor, scene.drawItems.data(), count * static_cast<uint32_t>(sizeof(DrawItem)));
    for (uint32_t i = 0; i < count; ++i)
        if (!checkDrawItem(scene, scene.drawItems[i], i)) return false;
    // Set last, so drawItemCount does not take in a list that failed a check, even though the
    // vector already holds it.
    scene.drawItemCount = count;
    return true;
}

}  // namespace

bool LoadScene(DataCursor& cursor, Scene& scene) {
    if (!LoadModel(cursor, scene.own, kSceneSection)) return false;
    // The order is that of the data, and later parts rely on earlier ones: overrides and draw
    // items are checked against the own model and the placements, so both must be loaded first.
    // The first failure stops the chain.
    if (!readPlacements(cursor, scene) || !readCameraCurves(cursor, scene) ||
        !ReadTimelineEntries(cursor, scene.timeline, kSceneSection) || !readChannelOverrides(cursor, scene) ||
        !readDrawItems(cursor, scene))
        return false;
    const uint32_t lights = CountSceneLights(scene);
    // The lights are counted and checked against kSceneLights before BuildLightList runs.
    if (!CheckCount(lights, kSceneLights, kSceneSection, "lights")) return false;
    BuildLightList(scene);
    return true;
}

bool LoadScenes(DataCursor& cursor) {
    const uint32_t count = ReadCount(cursor);
    if (!CheckCount(count, kSceneTableSlots, kSceneSection, "scenes")) return false;
    // A count beyond the table returns before this line, leaving the table's count as it was.
    sceneTable().count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Scene& scene = sceneTable().scenes[i];
        // LoadScene expects a scene as constructed, so what the slot held before is released
        // first.
        ReleaseScene(scene);
        if (!LoadScene(cursor, scene)) return false;
        // Raised one scene at a time: if scene 2 fails, the count stays 2 and covers just scenes 0
        // and 1.
        sceneTable().count = i + 1;
    }
    return true;
}
