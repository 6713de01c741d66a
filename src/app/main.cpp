// ostrel: a real-time 3D presentation played in step with its tracker music.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <cstdlib>
#include <new>

#include "app/command_line.h"
#include "app/live_reload.h"
#include "app/startup.h"
#include "archive/video_clip_section.h"
#include "archive_spec.h"
#include "music/module_file.h"
#include "demo_clips.h"
#include "demo_scenes.h"
#include "script_watch.h"
#include "show_folder.h"
#include "song_timing.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/process.h"
#include "render/frame_stages.h"

// Every C++ heap allocation is counted per thread, so that the bench run can
// charge them to the frame stages (the other forms of new come here; the
// default deletes free what malloc gave). Sanitizer builds keep their own
// allocator, which pairs each new with its delete.
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t size) {
    ++heapAllocationCount;
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    ++heapAllocationCount;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment.
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align + (size == 0 ? align : 0))) return p;
    throw std::bad_alloc();
}
#endif

namespace {

// The script watch of a show folder, or of our demo's script in the source
// tree (its places built when the script first changes, for their names).
ScriptWatch::Context folderContext;
std::optional<ScriptWatch> scriptWatch;

void watchScript(const ProgramOptions& options) {
    if (!options.showPath.empty()) {
        scriptWatch.emplace(std::filesystem::path(options.showPath) / "show.script",
                            [] { return folderContext; });
    } else {
        scriptWatch.emplace(OSTREL_SOURCE_DIR "/content/demo/demo.script", [] {
            ScriptWatch::Context context{timingOf(*musicSong), {}};
            ShowBuilder demo;
            addDemoPlaces(demo, SongClock(context.timing).metre());
            context.names = demo.names(kDemoClipCount);
            return context;
        });
    }
    setLiveReloadSource([]() -> std::optional<LiveReload> {
        std::optional<ScriptReload> reload = scriptWatch->poll();
        if (!reload) return std::nullopt;
        return LiveReload{std::move(reload->trackSection), std::move(reload->errors), reload->buildMs};
    });
}

// Builds the show folder into the archive, song and clips the program plays,
// before any window opens; false when it cannot be built, its errors (each
// naming its file) on standard error.
bool buildShow(const std::string& folder, std::vector<uint8_t>* archive) {
    const ShowFolderBuild show = buildShowFolder(folder);
    for (const std::string& warning : show.warnings) std::fprintf(stderr, "ostrel: warning: %s\n", warning.c_str());
    for (const std::string& error : show.errors) std::fprintf(stderr, "ostrel: %s\n", error.c_str());
    if (!show.errors.empty()) return false;
    std::string error;
    musicSong = LoadModuleBytes(show.music.module, show.music.path.string(), &error);
    if (musicSong == nullptr) {
        std::fprintf(stderr, "ostrel: %s\n", error.c_str());
        return false;
    }
    *archive = writeArchive(show.archive);
    folderContext = {show.music.timing, show.names};
    // The show's clips in place of the program's own; they live as long as the program.
    static std::vector<std::vector<uint8_t>> clips;
    clips = show.clips;
    VideoClipTable& table = GetVideoClipTable();
    for (uint32_t i = 0; i < kVideoClipTableEntries; ++i)
        table.clips[i] = i < clips.size() ? VideoClip{clips[i].data(), static_cast<uint32_t>(clips[i].size())}
                                          : VideoClip{nullptr, 0};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = parseCommandLine(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "ostrel: %s\ntry 'ostrel --help'\n", parsed.error.c_str());
        return 2;
    }
    const ProgramOptions& options = parsed.options;
    if (options.showHelp) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("ostrel %s\n", OSTREL_VERSION);
        return 0;
    }

    static std::vector<uint8_t> archiveFile;
    if (!options.showPath.empty()) {
        if (!buildShow(options.showPath, &archiveFile)) return 1;
        demoArchiveData = archiveFile.data();
        demoArchiveSize = static_cast<uint32_t>(archiveFile.size());
    }
    if (!options.archivePath.empty()) {
        std::string error;
        if (!platform::readWholeFile(options.archivePath, &archiveFile, &error)) {
            std::fprintf(stderr, "ostrel: cannot read archive '%s': %s\n", options.archivePath.c_str(), error.c_str());
            return 1;
        }
        demoArchiveData = archiveFile.data();
        demoArchiveSize = static_cast<uint32_t>(archiveFile.size());
    }
    // A module that cannot be played is refused before any window opens.
    if (!options.musicPath.empty()) {
        std::string error;
        musicSong = LoadModuleFile(options.musicPath, &error);
        if (musicSong == nullptr) {
            std::fprintf(stderr, "ostrel: %s\n", error.c_str());
            return 1;
        }
    }
    if (options.watch) watchScript(options);
    // Offline rendering shows nothing on the screen.
    const bool offline = rendersOffline(options);
    platform::displaySettings().windowed = options.windowed || offline;
    platform::displaySettings().offscreen = offline;
    return runProgram(options, platform::programPath(argv[0]));
}
