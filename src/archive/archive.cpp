/*
 * Runs the section loaders over one cursor, so each starts where the one before it stopped, and
 * later releases what they filled. The loaders write into shared tables, so ReleaseLoadedArchive
 * has to run before another archive takes the place of the first.
 */
#include "archive/archive.h"

#include <algorithm>
#include <memory>

#include "archive/sections.h"
#include "platform/message_box.h"
#include "scene/model_table.h"
#include "scene/scene.h"
#include "scene/timeline.h"
#include "scene/track.h"

// This array and kArchiveSectionNames are both indexed by section number and must keep the same
// order; a loader out of place would take another section's bytes for its own.
const SectionLoader kArchiveSectionLoaders[kArchiveSections] = {
    LoadTextures, LoadMaterials, LoadModels, LoadScenes, LoadTracks, LoadVideoClipSection,
};
const char* const kArchiveSectionNames[kArchiveSections] = {"texture", "material", "model",
                                                            "scene",   "track",    "video clip"};

std::string MissingSectionCount(const DataCursor& cursor, int s) {
    if (RemainingBytes(cursor) >= 4) return {};
    return std::string("the archive ends before the count of the ") + kArchiveSectionNames[s] +
           " section, at offset " + std::to_string(cursor.position);
}

bool RunSectionLoaders(DataCursor& cursor, const SectionLoader* loaders, int count) {
    for (int i = 0; i < count; ++i) {
        if (!loaders[i](cursor)) return false;
    }
    return true;
}

bool LoadArchive(const uint8_t* archive, uint32_t size) {
    auto cursor = std::make_unique<DataCursor>(DataCursor{size, 0, archive});
    return RunSectionLoaders(*cursor, kArchiveSectionLoaders, kArchiveSections);
}

std::string LoadArchiveFile(const uint8_t* archive, uint32_t size) {
    std::string why;
    // The sink holds a reference to the local why, so it has to be removed before the function
    // returns. Only the first message is kept.
    platform::setMessageBoxSink([&why](const std::string& text, const std::string&) {
        if (why.empty()) why = text;
    });
    DataCursor cursor{size, 0, archive};
    for (int s = 0; s < kArchiveSections && why.empty(); ++s) {
        why = MissingSectionCount(cursor, s);
        // The last test runs after the loader, so the general text is used only when the loader
        // failed without a message.
        if (why.empty() && !kArchiveSectionLoaders[s](cursor) && why.empty())
            why = std::string("its ") + kArchiveSectionNames[s] + " section cannot be loaded";
    }
    platform::setMessageBoxSink({});
    return why;
}

void ReleaseLoadedArchive() {
    ReleaseArchiveData();
    // Only slots that loading touched hold anything: the model count is set
    // before its models load, the scene count after each scene, so a scene
    // that failed part-way sits one past it. Releasing every slot would cost
    // thousands of object resets for any archive, however small.
    for (uint32_t m = 0; m < modelTable.count; ++m) ReleaseModel(modelTable.models[m]);
    modelTable.count = 0;
    // With a count of 3 this releases slots 0 to 3; min keeps a full table from being overrun by
    // one.
    for (uint32_t s = 0; s < std::min(sceneTable().count + 1, kSceneTableSlots); ++s) ReleaseScene(sceneTable().scenes[s]);
    sceneTable().count = 0;
    ReleaseTracks();
    ClearTimeline(globalTimeline);
}

void ReleaseArchiveData() {
    ReleaseTextures();
    ReleaseVideoSection();
}
