/*
 * Puts the demo's places into a ShowBuilder, compiles the script against the names they define and
 * the song's clock, and finishes both into one archive. A second path does the same for a single
 * place with an empty script.
 */
#include "demo_archive.h"

#include <fstream>
#include <sstream>

#include "show_builder.h"
#include "demo_clips.h"
#include "demo_scenes.h"
#include "script_compiler.h"

bool buildDemoArchive(const XmModule& song, const std::string& scriptPath, ArchiveSpec* archive,
                      std::vector<std::string>* errors, ScriptNames* names) {
    std::ifstream file(scriptPath, std::ios::binary);
    if (!file) {
        errors->push_back(scriptPath + ": cannot read the script");
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const SongClock clock(song);

    ShowBuilder builder;
    addDemoPlaces(builder, clock.metre());
    const uint32_t clips = kDemoClipCount;
    const ScriptNames named = builder.names(clips);
    if (names != nullptr) *names = named;
    ScriptCompilation compiled = compileScript(text.str(), scriptPath, clock, named);
    // Replaces whatever *errors held, where the other failures append. *names is already filled by
    // now, but *archive is untouched.
    if (!compiled.errors.empty()) {
        *errors = std::move(compiled.errors);
        return false;
    }
    std::string error;
    *archive = builder.finish(std::move(compiled.script), clips, &error);
    // *archive has been assigned even when a table overflowed, so it counts only if this returns
    // true.
    if (!error.empty()) errors->push_back(scriptPath + ": the archive holds " + error);
    return error.empty();
}

ArchiveSpec machineRoomArchive(const SongMetre& metre) {
    ShowBuilder builder;
    addMachine(builder, metre);
    // One place stays well inside the archive's tables.
    std::string error;
    return builder.finish(CompiledScript{}, 0, &error);
}
