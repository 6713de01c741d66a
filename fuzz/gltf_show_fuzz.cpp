// glTF scenes from outside made into a show's scene: the import, then the
// mapping to textures, models, placements, cameras, lights and controllers,
// the archive written and read back by the program's own section loaders
// (into the memory device, as the archive-sections target reads). Any input
// may be refused, by the import or the mapping; none may crash, leak or take
// memory without bound, and a scene that is mapped must make an archive that
// loads and passes the checks of its tables.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "archive/archive_inspection.h"
#include "archive_spec.h"
#include "gltf_import.h"
#include "show_builder.h"
#include "show_scene.h"
#include "support/memory_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Textures as large as a scene's pictures become.
    static const MemoryDevice memory(4096);
    const GltfImport imported = importGltf(std::vector<uint8_t>(data, data + size), "fuzz.gltf", {});
    if (!imported.error.empty()) return 0;
    ShowBuilder show;
    SceneProblems problems;
    if (!addImportedScene(show, "fuzz", "fuzz.gltf", imported.scene, &problems)) return 0;
    std::string error;
    const std::vector<uint8_t> archive = writeArchive(show.finish({}, 0, &error));
    const ArchiveInspection inspection = InspectArchive(archive.data(), static_cast<uint32_t>(archive.size()));
    ReleaseInspectedArchive();
    if (!error.empty() || !inspection.valid()) {
        for (const std::string& problem : inspection.problems) std::fprintf(stderr, "%s\n", problem.c_str());
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return 0;
}
