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
#include "music/module_file.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/process.h"
#include "render/frame_stages.h"
// The writers of the content library build --show's folders and --watch's
// reloads.
#include "archive_spec.h"
#include "demo_archive.h"
#include "demo_clips.h"
#include "demo_scenes.h"
#include "show_builder.h"
#include "show_folder.h"
#include "show_music.h"
#include "show_watch.h"
#include "song_timing.h"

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

// The watch of a show folder, or of our demo's script and song in the
// source tree (its places built on a thread when the watch starts, for the
// names its script may use).
std::optional<ShowWatch> showWatch;
ShowContext folderContext;
std::vector<uint8_t> playingModule;  // the song's module as last built

// A song whose module is as before is not started again.
ShowRebuild withNewSongOnly(ShowRebuild rebuilt) {
    if (rebuilt.module == playingModule) rebuilt.module.clear();
    else if (!rebuilt.module.empty()) playingModule = rebuilt.module;
    return rebuilt;
}

ShowRebuild rebuildFolder(const std::filesystem::path& folder) {
    ShowFolderBuild show = buildShowFolder(folder);
    if (!show.errors.empty()) return {{}, {}, {}, std::move(show.errors)};
    return withNewSongOnly({writeArchive(show.archive), std::move(show.music.module),
                            {std::move(show.music.timing), std::move(show.names)}, {}});
}

ShowRebuild rebuildDemo(const std::filesystem::path& script, const std::filesystem::path& song) {
    ShowMusic music;
    ArchiveSpec archive;
    ShowContext context;
    std::vector<std::string> errors;
    if (!readSongText(song, &music, &errors) ||
        !buildDemoArchive(music.timing, script.string(), &archive, &errors, &context.names))
        return {{}, {}, {}, std::move(errors)};
    context.timing = std::move(music.timing);
    return withNewSongOnly({writeArchive(archive), std::move(music.module), std::move(context), {}});
}

// Every file below the folder, and the song files.
std::vector<std::filesystem::path> folderSources(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files = {folder / "music.xm", folder / "music.song"};
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder / "scenes", error), end; !error && it != end;
         it.increment(error))
        files.push_back(it->path());
    return files;
}

void watchShow(const ProgramOptions& options) {
    if (!options.showPath.empty()) {
        const std::filesystem::path folder = options.showPath;
        showWatch.emplace(ShowSources{folder / "show.script", [folder] { return folderSources(folder); },
                                      [] { return folderContext; }, [folder] { return rebuildFolder(folder); }});
    } else {
        const std::filesystem::path script = OSTREL_SOURCE_DIR "/content/demo/demo.script";
        const std::filesystem::path song = OSTREL_SOURCE_DIR "/content/music/demo.song";
        showWatch.emplace(ShowSources{script, [song] { return std::vector<std::filesystem::path>{song}; },
                                      [] {
                                          ShowContext context{timingOf(*musicSong), {}};
                                          ShowBuilder demo;
                                          addDemoPlaces(demo, SongClock(context.timing).metre());
                                          context.names = demo.names(kDemoClipCount);
                                          return context;
                                      },
                                      [script, song] { return rebuildDemo(script, song); }});
    }
    setLiveReloadSource([]() -> std::optional<LiveReload> {
        std::optional<ShowReload> reload = showWatch->poll();
        if (!reload) return std::nullopt;
        return LiveReload{std::move(reload->trackSection), std::move(reload->archive), std::move(reload->module),
                          std::move(reload->errors), reload->buildMs};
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
    playingModule = show.music.module;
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
    if (options.watch) watchShow(options);
    // Offline rendering shows nothing on the screen.
    const bool offline = rendersOffline(options);
    platform::displaySettings().windowed = options.windowed || offline;
    platform::displaySettings().offscreen = offline;
    return runProgram(options, platform::programPath(argv[0]));
}
