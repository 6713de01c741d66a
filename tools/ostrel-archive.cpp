// ostrel-archive: looks at a demo archive the way the program reads it.
//
//   ostrel-archive dump FILE      the structure: sections with the offsets
//                                 where they end, textures, models, scenes,
//                                 tracks and the global timeline; then the
//                                 features the show uses, counted
//   ostrel-archive validate FILE  every problem the program would meet that
//                                 can be reached, one a line; exit code 0
//                                 when there is none, else 1
//   ostrel-archive build FOLDER OUT  the archive of a show folder (scenes,
//                                 script, song), written to OUT
//
// The archive is loaded by the program's own section loaders into a graphics
// device without a visible window, so both commands see exactly what the
// program would.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "archive_tool/features.h"
#include "archive_tool/show_build.h"
#include "tool_command_line.h"
#include "archive/archive_inspection.h"
#include "archive/model_section.h"
#include "archive/texture_section.h"
#include "platform/files.h"
#include "platform/gfx/d3d9.h"
#include "platform/window.h"
#include "render/device.h"
#include "scene/controller.h"
#include "scene/scene.h"
#include "scene/track.h"

namespace {

using namespace platform;

constexpr const char* kProgram = "ostrel-archive";
constexpr const char* kUsage =
    "usage: ostrel-archive dump FILE        the sections and what they hold\n"
    "       ostrel-archive validate FILE    every problem the program would meet, one a line\n"
    "       ostrel-archive build FOLDER OUT the archive of a show folder, written to OUT\n"
    "       ostrel-archive --help | --version\n";

// The reason when the command line is not understood, else empty.
std::string commandLineProblem(int argc, char** argv) {
    // argc counts the program's own name, so 2 means a command without operands.
    if (argc < 2) return "no command: dump FILE, validate FILE or build FOLDER OUT";
    const std::string command = argv[1];
    // main answers --help and --version before calling this, so whatever still starts with two
    // dashes is unknown. rfind with position 0 tests the prefix only.
    if (command.rfind("--", 0) == 0) return "unknown option '" + command + "'";
    if (command == "build") {
        // Four are the program, build, FOLDER and OUT. This command is settled before the checks
        // below, which are for the commands that take a single file.
        if (argc != 4) return "build needs the show folder and the archive file to write";
        return "";
    }
    if (command != "dump" && command != "validate")
        return "unknown command '" + command + "' (dump, validate or build)";
    if (argc < 3) return command + " needs the archive file";
    // argv[3] is the first surplus argument and exists here because argc is at least 4.
    if (argc > 3) return command + " takes one archive file, and '" + argv[3] + "' is one more";
    return "";
}

intptr_t windowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// The loaders create textures and mesh buffers: a device on a hidden
// window of the offscreen video driver.
bool createLoadingDevice() {
    // SDL picks its video driver when its video part starts, so this has to come before the window
    // is made. The last argument replaces a value the user's environment may already hold.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (RegisterClassEx(WindowClass{windowProcedure, "ostrelArchive"}) == 0) return false;
    WindowHandle window = CreateWindowEx("ostrelArchive", "ostrel-archive", 0, 0, 64, 64);
    // direct3D and device are globals rather than locals: they outlive this function, and main
    // releases both once the archive has been inspected.
    direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (window == nullptr || direct3D == nullptr) return false;
    // The braces zero every field, so those not set below stay 0. The back buffer has the size of
    // the 64 by 64 window; nothing here draws to it.
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 64;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.hDeviceWindow = window;
    p.Windowed = TRUE;
    return SUCCEEDED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
}

// "3 move, 1 scale": counts by name, in first-seen order.
std::string tally(const std::vector<std::string>& names) {
    // A vector searched from the front keeps the order in which names first appear, which a map
    // would lose. The names move, scale, move give "2 move, 1 scale".
    std::vector<std::pair<std::string, int>> counts;
    for (const std::string& name : names) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == name; });
        if (it == counts.end())
            counts.emplace_back(name, 1);
        else
            ++it->second;
    }
    std::string text;
    for (const auto& [name, count] : counts) text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + name;
    // An empty list reads "none", so the printed line does not end in a bare label.
    return text.empty() ? "none" : text;
}

// Only objects that are not groups add to the subset, vertex and triangle totals. The groups are
// what remains: 5 objects with 3 meshes print as 2 groups. The prefix lets the caller indent or
// label the line, or pass "" when it has already begun one.
void printModel(const Model& model, const char* prefix) {
    uint32_t meshes = 0, subsets = 0, vertices = 0, triangles = 0;
    for (uint32_t i = 0; i < model.objectCount; ++i) {
        const SceneObject& object = model.objects[i];
        if (object.isGroup) continue;
        ++meshes;
        subsets += object.subsetCount;
        vertices += object.vertexCount;
        triangles += object.triangleCount;
    }
    std::vector<std::string> controllers;
    for (uint32_t c = 0; c < model.controllerCount; ++c) controllers.push_back(controllerName(model.controllers[c].type));
    std::printf("%s%u objects (%u meshes, %u groups), %u subsets, %u vertices, %u triangles; controllers: %s\n", prefix,
                model.objectCount, meshes, model.objectCount - meshes, subsets, vertices, triangles,
                tally(controllers).c_str());
}

// The ignore flag wins over on: such an entry prints as a marker whatever on says. Start offset
// and rate are shown only for entries that switch something on, since the other two kinds print no
// local time.
void printTimelineEntry(const TimelineEntry& e) {
    std::printf("    at %10u ms  channel (%3u, %3u)  %s", e.start, e.channelA, e.channelB,
                e.ignore ? "marker" : (e.on ? "on " : "off"));
    if (e.on && !e.ignore) std::printf("  local time from %u, rate %g", e.startOffset, e.rate);
    std::printf("\n");
}

// Prints the section's line when it was read; true when it loaded.
bool printSection(const ArchiveInspection& inspection, int s, const std::string& summary) {
    // A section that was not read prints nothing, and the false makes the callers skip its
    // contents too.
    if (inspection.sections[s] == SectionOutcome::kNotRead) return false;
    // A refused section still gets its line, with the offset and the summary of what its tables
    // hold, but returns false so that its contents are not listed.
    const bool failed = inspection.sections[s] == SectionOutcome::kRefused;
    const std::string detail = (failed ? "  failed to load; " : "  ") + summary;
    // The detail starts with two blanks, so a length of 2 means no failure and no summary; nothing
    // is then printed after the offset.
    std::printf("%-10s section  ends at %10u%s\n", kArchiveSectionNames[s], inspection.sectionEnds[s],
                detail.size() > 2 ? detail.c_str() : "");
    return !failed;
}

void dumpTextures(const ArchiveInspection& inspection) {
    // The number is the section's index into the names, outcomes and end offsets, and must match
    // the table listed below it. The summary is built before the call, so the count is read even
    // when the section was not.
    if (!printSection(inspection, 0, std::to_string(textureTable.count) + " textures")) return;
    for (uint32_t i = 0; i < textureTable.count; ++i) {
        // Zeroed first, so a null texture is listed as 0 x 0 instead of being left out, and the
        // numbering still matches the table. Level 0 is the full-size image.
        D3DSURFACE_DESC desc{};
        if (textureTable.textures[i] != nullptr) textureTable.textures[i]->GetLevelDesc(0, &desc);
        std::printf("  texture %2u: %u x %u\n", i, desc.Width, desc.Height);
    }
}

void dumpModels(const ArchiveInspection& inspection) {
    if (!printSection(inspection, 2, std::to_string(modelTable.count) + " models")) return;
    for (uint32_t m = 0; m < modelTable.count; ++m) {
        std::printf("  model %2u: ", m);
        printModel(modelTable.models[m], "");
    }
}

// Prints each scene in three steps: a line of counts, the scene's own model, then its placements.
// Timeline entries and channel overrides are only counted here.
void dumpScenes(const ArchiveInspection& inspection) {
    if (!printSection(inspection, 3, std::to_string(sceneTable().count) + " scenes")) return;
    for (uint32_t s = 0; s < sceneTable().count; ++s) {
        const Scene& scene = sceneTable().scenes[s];
        uint32_t shared = 0, cameras = 0, ambient = 0;
        // A true comparison adds 1. A placement with a source counts as shared; one without is
        // listed as a copy below.
        for (uint32_t p = 0; p < scene.placedCount; ++p) shared += scene.placed[p].source != nullptr;
        // Cameras whose curve has no keys are left out, so this can be lower than the number of
        // cameras the scene has.
        for (const Camera& camera : scene.cameras) cameras += camera.curve->keyCount > 0;
        for (uint32_t l = 0; l < scene.lightCount; ++l) ambient += scene.lights[l].isAmbient;
        std::printf("  scene %u: %u placements (%u shared), %u cameras with curves, %u lights (%u ambient), "
                    "%u draw items, %u timeline entries, %zu channel overrides\n",
                    s, scene.placedCount, shared, cameras, scene.lightCount, ambient, scene.drawItemCount,
                    scene.timeline.entryCount, scene.channelOverrides.size());
        printModel(scene.own, "    own model: ");
        for (uint32_t p = 0; p < scene.placedCount; ++p) {
            const Model& placed = scene.placed[p];
            // The matrix keeps its translation in the fourth row, as Direct3D's row vectors need,
            // so the position is m[3][0] to m[3][2].
            const Matrix4& m = placed.placement;
            std::printf("    placement %2u: %-6s at (%g, %g, %g)\n", p, placed.source != nullptr ? "shared" : "copy",
                        m.m[3][0], m.m[3][1], m.m[3][2]);
        }
    }
}

void dumpTracks(const ArchiveInspection& inspection) {
    std::vector<std::string> types;
    // The type names are gathered before the section is checked because the summary passed to
    // printSection contains their tally.
    for (const Track* track : tracks) types.push_back(trackName(track->type));
    if (!printSection(inspection, 4,
                      std::to_string(tracks.size()) + " tracks (" + tally(types) + "), " +
                          std::to_string(globalTimeline.entryCount) + " timeline entries"))
        return;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const Track& track = *tracks[t];
        std::printf("  track %2zu: %-12s layer %u, channel (%u, %u), %u items\n", t, trackName(track.type),
                    track.layer, track.channelA, track.channelB, track.itemCount);
    }
    std::printf("  global timeline:\n");
    for (uint32_t e = 0; e < globalTimeline.entryCount; ++e) printTimelineEntry(globalTimeline.entries[e]);
}

// Follows the section indexes from 0 to 5. Sections 1 and 5 have no listing of their own, so their
// result is not looked at.
void dump(const ArchiveInspection& inspection) {
    dumpTextures(inspection);
    printSection(inspection, 1, std::to_string(materialTable.count) + " materials");
    dumpModels(inspection);
    dumpScenes(inspection);
    dumpTracks(inspection);
    printSection(inspection, 5, "");
    std::printf("archive size %u bytes\n", inspection.size);
    // The feature count is given no inspection and relies on what loading left behind, so it is
    // printed only when every section loaded.
    if (inspection.allLoaded()) std::fputs(DescribeArchiveFeatures(CountArchiveFeatures()).c_str(), stdout);
}

}  // namespace

// Exit codes: 0 for a valid archive, 1 when it has problems or is too large, 2 when the command
// line, the file or the device stops the work. dump follows the same rule, so it can print a full
// listing and still return 1.
int main(int argc, char** argv) {
    // Empty without arguments, which matches neither option and leaves the message to
    // commandLineProblem.
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (first == "--version") return printToolVersion(kProgram);
    const std::string problem = commandLineProblem(argc, argv);
    if (!problem.empty()) return commandLineError(kProgram, problem);
    const std::string command = argv[1];
    const std::string path = argv[2];
    // Building returns its own exit code and needs no graphics device, so it leaves before one is
    // created.
    if (command == "build") return buildShowArchive(path, argv[3]);
    std::vector<uint8_t> archive;
    std::string error;
    if (!readWholeFile(path, &archive, &error)) {
        std::fprintf(stderr, "ostrel-archive: cannot read '%s': %s\n", path.c_str(), error.c_str());
        return 2;
    }
    // The inspection takes a 32-bit size, and the cast below would cut a larger one short:
    // 4,294,967,296 bytes would become 0.
    if (archive.size() > UINT32_MAX) {
        std::printf("%s: %zu bytes, more than an archive can hold\n", path.c_str(), archive.size());
        return 1;
    }
    // The device must exist before the inspection, whose loaders create textures and mesh buffers
    // on it.
    if (!createLoadingDevice()) {
        std::fprintf(stderr, "ostrel-archive: no graphics device to load the archive with\n");
        return 2;
    }
    const ArchiveInspection inspection = InspectArchive(archive.data(), static_cast<uint32_t>(archive.size()));
    if (command == "dump") dump(inspection);
    // Both commands list the problems; for dump they follow the structure.
    for (const std::string& problem : inspection.problems) std::printf("%s: %s\n", path.c_str(), problem.c_str());
    if (command == "validate" && inspection.valid()) std::printf("%s: valid archive\n", path.c_str());
    // Release runs from the dependent to its owner: first what the archive loaded, then the
    // device, then the Direct3D object that created the device.
    ReleaseInspectedArchive();
    device->Release();
    direct3D->Release();
    return inspection.valid() ? 0 : 1;
}
