/*
 * Turns changes of a show's source files, found by their modification times, into reloads. Each
 * poll first sees that a context is being made, then waits on a running rebuild without looking at
 * files, or else compares stamps. A change to the other files goes first and rebuilds everything
 * on its own thread. A change of the script alone is compiled within the poll, against the context
 * of the latest good build.
 */
#include "show_watch.h"

#include <fstream>
#include <sstream>

#include "byte_writer.h"
#include "scene_writer.h"
#include "song_clock.h"

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Whether the stamps differ from those built and have stood still since
// the last look (which they then become).
bool changedAndSettled(const std::map<std::filesystem::path, std::filesystem::file_time_type>& now,
                       const std::map<std::filesystem::path, std::filesystem::file_time_type>& built,
                       std::optional<std::map<std::filesystem::path, std::filesystem::file_time_type>>& settling) {
    if (now == built) {
        settling.reset();
        return false;
    }
    // An empty settling never equals a map, so a change needs two looks: new stamps at look 1
    // return false, the same at look 2 true, but different ones at look 2 wait for look 3. The
    // caller must then store them as built, or every later look would report them again.
    const bool settled = settling == now;
    settling = now;
    return settled;
}

}  // namespace

// sources_ is declared before the stamps and so is filled first; they must read it and not the
// moved-from parameter.
ShowWatch::ShowWatch(ShowSources sources)
    : sources_(std::move(sources)), script_(stampsOf({sources_.script})), others_(stampsOf(sources_.otherFiles())) {}

ShowWatch::Stamps ShowWatch::stampsOf(const std::vector<std::filesystem::path>& files) const {
    Stamps stamps;
    for (const std::filesystem::path& file : files) {
        std::error_code error;
        const auto time = std::filesystem::last_write_time(file, error);
        // A file without a readable time is left out, so its vanishing or return counts as a
        // change.
        if (!error) stamps[file] = time;
    }
    return stamps;
}

std::optional<ShowReload> ShowWatch::poll() {
    if (!making_.valid() && !context_) making_ = std::async(std::launch::async, sources_.context);
    if (rebuilding_.valid()) {
        if (rebuilding_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
        return finishRebuild();
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < kLookInterval) return std::nullopt;
    lastLook_ = now;
    const Stamps others = stampsOf(sources_.otherFiles());
    if (changedAndSettled(others, others_, othersSettling_)) {
        // Stored before the build starts, so an edit made during it still differs and brings
        // another rebuild, while a failed build is not repeated until something changes.
        others_ = others;
        // The whole show is built from the script as it is now.
        script_ = stampsOf({sources_.script});
        rebuildStart_ = now;
        rebuilding_ = std::async(std::launch::async, sources_.rebuild);
        return std::nullopt;
    }
    const Stamps script = stampsOf({sources_.script});
    if (!changedAndSettled(script, script_, scriptSettling_)) return std::nullopt;
    script_ = script;
    return reloadScript();
}

ShowReload ShowWatch::reloadScript() {
    const auto start = std::chrono::steady_clock::now();
    ShowReload reload;
    std::ifstream file(sources_.script, std::ios::binary);
    if (!file) {
        reload.errors = {sources_.script.string() + ": cannot read the script"};
        return reload;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Blocks if the context is still being made.
    if (!context_) context_ = making_.get();
    const SongClock clock(context_->timing);
    ScriptCompilation compiled = compileScript(text.str(), sources_.script.string(), clock, context_->names);
    if (!compiled.errors.empty()) {
        reload.errors = std::move(compiled.errors);
    } else {
        ByteWriter out;
        writeTrackSection(out, compiled.script.tracks, compiled.script.timeline);
        reload.trackSection = out.take();
    }
    reload.buildMs = msSince(start);
    return reload;
}

ShowReload ShowWatch::finishRebuild() {
    ShowRebuild rebuilt = rebuilding_.get();
    ShowReload reload;
    if (!rebuilt.errors.empty()) {
        reload.errors = std::move(rebuilt.errors);
    } else {
        // The script that follows is compiled against what was built now.
        if (making_.valid()) making_.wait();
        context_ = std::move(rebuilt.context);
        reload.archive = std::move(rebuilt.archive);
        reload.module = std::move(rebuilt.module);
    }
    reload.buildMs = msSince(rebuildStart_);
    return reload;
}
