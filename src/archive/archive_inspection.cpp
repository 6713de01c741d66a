#include "archive/archive_inspection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "archive/archive.h"
#include "archive/model_section.h"
#include "archive/scene_section.h"
#include "archive/sections.h"
#include "archive/texture_section.h"
#include "archive/track_section.h"
#include "platform/message_box.h"
#include "scene/scene.h"
#include "scene/track.h"

namespace {

constexpr uint32_t kTrackTypes = 9;
// The loaders that read their whole section even when they refuse it
// (sections.h): after them the next section's start is known.
constexpr bool kEndKnownWhenRefused[kArchiveSections] = {false, true, false, false, true, false};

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

// NaN whatever its sign bit, which printf would show.
std::string coordinate(float value) {
    if (std::isnan(value)) return "NaN";
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A mesh position that is NaN or infinite (and so the face normals built
// from it) draws nothing useful and spoils every bound that includes it.
void checkVertices(const Model& model, const std::string& where, std::vector<std::string>& problems) {
    auto finite = [](const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (uint32_t i = 0; i < model.objectCount; ++i) {
        const std::vector<MeshVertex>& vertices = model.objects[i].restVertices;
        size_t bad = 0, first = 0;
        for (size_t v = 0; v < vertices.size(); ++v) {
            if (finite(vertices[v].position) && finite(vertices[v].normal)) continue;
            if (bad++ == 0) first = v;
        }
        if (bad == 0) continue;
        const Vec3& p = vertices[first].position;
        problems.push_back(where + ", object " + std::to_string(i) + ": " + std::to_string(bad) + " of " +
                           std::to_string(vertices.size()) +
                           " vertices with a position or normal that is not a finite number, the first vertex " +
                           std::to_string(first) + " at (" + coordinate(p.x) + ", " + coordinate(p.y) + ", " +
                           coordinate(p.z) + ")");
    }
}

void checkLoadedTables(ArchiveInspection& result) {
    for (const TextureImageFailure& failure : TextureImageFailures())
        result.problems.push_back("texture " + std::to_string(failure.texture) + ", " + failure.image +
                                  " image: not loaded (" + failure.reason + ")");
    for (uint32_t m = 0; m < modelTable.count; ++m) {
        checkVertices(modelTable.models[m], "model " + std::to_string(m), result.problems);
        checkControllerChannels(modelTable.models[m], "model " + std::to_string(m), result.problems);
    }
    for (uint32_t s = 0; s < sceneTable().count; ++s) {
        const Scene& scene = sceneTable().scenes[s];
        checkVertices(scene.own, "scene " + std::to_string(s) + " own model", result.problems);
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

// "the track and video clip sections were", for the sections from first on.
std::string sectionsFrom(int first) {
    std::string names;
    for (int s = first; s < kArchiveSections; ++s)
        names += std::string(s == first ? "" : s + 1 == kArchiveSections ? " and " : ", ") + kArchiveSectionNames[s];
    return "the " + names + (first + 1 == kArchiveSections ? " section was" : " sections were");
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
    bool readToTheEnd = true;
    for (int s = 0; s < kArchiveSections; ++s) {
        // Every section starts with a four-byte count: a short read here
        // means the archive was cut before it.
        if (const std::string missing = MissingSectionCount(cursor, s); !truncated && !missing.empty()) {
            truncated = true;
            result.problems.push_back(missing);
        }
        const size_t shown = result.messages.size();
        const bool loaded = kArchiveSectionLoaders[s](cursor);
        result.sectionEnds[s] = cursor.position;
        result.sections[s] = loaded ? SectionOutcome::kLoaded : SectionOutcome::kRefused;
        result.problems.insert(result.problems.end(), result.messages.begin() + static_cast<std::ptrdiff_t>(shown),
                               result.messages.end());
        if (loaded) continue;
        if (result.messages.size() == shown)
            result.problems.push_back(std::string("the ") + kArchiveSectionNames[s] + " section failed to load");
        if (kEndKnownWhenRefused[s]) continue;
        readToTheEnd = false;
        if (s + 1 < kArchiveSections)
            result.problems.push_back(sectionsFrom(s + 1) + " not read: where the " + kArchiveSectionNames[s] +
                                      " section ends is not known");
        break;
    }
    platform::setMessageBoxSink({});

    if (readToTheEnd && cursor.position < size)
        result.problems.push_back(std::to_string(size - cursor.position) + " bytes after the last section, from offset " +
                                  std::to_string(cursor.position));
    checkLoadedTables(result);
    return result;
}

void ReleaseInspectedArchive() { ReleaseLoadedArchive(); }
