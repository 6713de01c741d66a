/*
 * Polls a script file's change time and, once a new time has held for two looks in a row, compiles
 * the script into the bytes of a track section. The names and timing this needs come from a
 * background task that the first poll starts, and they are kept for later reloads.
 */
#include "script_watch.h"

#include <fstream>
#include <sstream>

#include "byte_writer.h"
#include "scene_writer.h"
#include "song_clock.h"

namespace {

std::optional<std::filesystem::file_time_type> changeTime(const std::filesystem::path& file) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    return time;
}

}  // namespace

ScriptWatch::ScriptWatch(std::filesystem::path script, std::function<Context()> context)
    : script_(std::move(script)), makeContext_(std::move(context)), seen_(changeTime(script_)) {}

std::optional<ScriptReload> ScriptWatch::poll() {
    if (!making_.valid() && !context_) making_ = std::async(std::launch::async, makeContext_);
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < kLookInterval) return std::nullopt;
    lastLook_ = now;
    const auto changed = changeTime(script_);
    // A file that is gone for a moment, as when an editor replaces it, counts as unchanged.
    if (!changed || changed == seen_) return std::nullopt;
    // Still being written when it changed since the last look.
    const bool settled = changed == settling_;
    // A time first seen at one look is compiled at the next, about 100 ms later; if it differs
    // again by then, the wait starts over.
    settling_ = changed;
    if (!settled) return std::nullopt;
    // Set before reading, so a script that fails is reported once and not again until its file
    // changes.
    seen_ = changed;

    ScriptReload reload;
    std::ifstream file(script_, std::ios::binary);
    if (!file) {
        reload.errors = {script_.string() + ": cannot read the script"};
        return reload;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Waits here if the task is still running. get() empties the future, and the filled context_
    // keeps poll from starting another task.
    if (!context_) context_ = making_.get();
    const SongClock clock(context_->timing);
    ScriptCompilation compiled = compileScript(text.str(), script_.string(), clock, context_->names);
    if (!compiled.errors.empty()) {
        reload.errors = std::move(compiled.errors);
    } else {
        ByteWriter out;
        writeTrackSection(out, compiled.script.tracks, compiled.script.timeline);
        reload.trackSection = out.take();
    }
    reload.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - now).count();
    return reload;
}
