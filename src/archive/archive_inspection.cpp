#include "archive/archive_inspection.h"

#include <algorithm>

#include "archive/archive.h"
#include "archive/model_section.h"
#include "archive/scene_section.h"
#include "archive/sections.h"
#include "archive/texture_section.h"
#include "archive/track_section.h"
#include "platform/message_box.h"
#include "scene/scene.h"
#include "scene/track.h"

const char* const kArchiveSectionNames[kArchiveSections] = {"texture", "material", "model",
                                                            "scene",   "track",    "video clip"};

namespace {

constexpr SectionLoader kLoaders[kArchiveSections] = {LoadTextures, LoadMaterials, LoadModels,
                                                      LoadScenes,   LoadTracks,    LoadVideoClipSection};
constexpr uint32_t kTrackTypes = 9;

std::string channelText(uint8_t a, uint8_t b) { return "(" + std::to_string(a) + ", " + std::to_string(b) + ")"; }

// Controller entries of models keep the channel pair of the archive; the
// loaders accept any pair, the timeline lookup only pairs inside its table.
// Placed copies take their pairs from the library or from checked overrides.
void checkControllerChannels(const Model& model, const std::string& where, std::vector<std::string>& problems) {
    for (uint32_t c = 0; c < model.controllerCount; ++c) {
        const ControllerEntry& entry = model.controllers[c];
        if (!IsValidChannel(entry.channelA, entry.channelB))
            problems.push_back(where + ", controller " + std::to_string(c) + ": channel " +
                               channelText(entry.channelA, entry.channelB) + " beyond the channel table");
    }
}

void checkLoadedTables(ArchiveInspection& result) {
    for (const TextureImageFailure& failure : TextureImageFailures())
        result.problems.push_back("texture " + std::to_string(failure.texture) + ", " + failure.image +
                                  " image: not loaded (" + failure.reason + ")");
    for (uint32_t m = 0; m < modelTable.count; ++m)
        checkControllerChannels(modelTable.models[m], "model " + std::to_string(m), result.problems);
    for (uint32_t s = 0; s < sceneTable().count; ++s) {
        const Scene& scene = sceneTable().scenes[s];
        checkControllerChannels(scene.own, "scene " + std::to_string(s) + " own model", result.problems);
        for (uint32_t p = 0; p < scene.placedCount; ++p) {
            const std::string where = "scene " + std::to_string(s) + " placement " + std::to_string(p);
            const Model* source = scene.placed[p].source;
            if (source != nullptr && source->source != nullptr)
                result.problems.push_back(where + ": shares a slot that is itself shared, so it draws nothing");
        }
    }
    for (size_t t = 0; t < tracks.size(); ++t)
        if (tracks[t]->type >= kTrackTypes)
            result.problems.push_back("track " + std::to_string(t) + ": type " + std::to_string(tracks[t]->type) +
                                      " (types 0 to 8)");
}

}  // namespace

ArchiveInspection InspectArchive(const uint8_t* archive, uint32_t size) {
    ArchiveInspection result;
    result.size = size;
    platform::setMessageBoxSink([&result](const std::string& text, const std::string&) {
        result.messages.push_back(text);
    });
    DataCursor cursor{size, 0, archive};
    bool truncated = false;
    for (int s = 0; s < kArchiveSections; ++s) {
        // Every section starts with a four-byte count: a short read here
        // means the archive was cut before it.
        if (!truncated && RemainingBytes(cursor) < 4) {
            truncated = true;
            result.problems.push_back(std::string("the archive ends before the count of the ") +
                                      kArchiveSectionNames[s] + " section, at offset " +
                                      std::to_string(cursor.position));
        }
        const bool loaded = kLoaders[s](cursor);
        result.sectionEnds[s] = cursor.position;
        if (!loaded) break;
        result.sectionsRead = s + 1;
    }
    platform::setMessageBoxSink({});

    for (const std::string& message : result.messages) result.problems.push_back(message);
    if (result.sectionsRead < kArchiveSections && result.messages.empty())
        result.problems.push_back(std::string("the ") + kArchiveSectionNames[result.sectionsRead] +
                                  " section failed to load");
    if (result.sectionsRead == kArchiveSections && cursor.position < size)
        result.problems.push_back(std::to_string(size - cursor.position) + " bytes after the last section, from offset " +
                                  std::to_string(cursor.position));
    checkLoadedTables(result);
    return result;
}

void ReleaseInspectedArchive() {
    ReleaseArchiveData();
    // Only slots that loading touched hold anything: the model count is set
    // before its models load, the scene count after each scene, so a scene
    // that failed part-way sits one past it. Releasing every slot would cost
    // thousands of object resets for any archive, however small.
    for (uint32_t m = 0; m < modelTable.count; ++m) ReleaseModel(modelTable.models[m]);
    modelTable.count = 0;
    for (uint32_t s = 0; s < std::min(sceneTable().count + 1, kSceneTableSlots); ++s) ReleaseScene(sceneTable().scenes[s]);
    sceneTable().count = 0;
    ReleaseTracks();
    ClearTimeline(globalTimeline);
}
