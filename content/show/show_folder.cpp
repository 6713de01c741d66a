/*
 * Turns a folder of music, glTF scenes, video clips and a script into one archive. Music, scenes,
 * clips and script text are read first, each adding its problems to the same error list, so that
 * one run reports as many as possible. The script is compiled only when that list is empty,
 * because it needs the song's timing, the scenes' names and the number of clips. The result counts
 * as built when errors is still empty at the end.
 */
#include "show_folder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "archive/video_clip_section.h"
#include "gltf_import.h"
#include "platform/files.h"
#include "script_compiler.h"
#include "show_builder.h"
#include "show_scene.h"
#include "song_clock.h"

namespace fs = std::filesystem;

namespace {

std::string lowerCase(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The regular files of the folder whose extension (in any case) is one of
// those given, in the order of their names.
std::vector<fs::path> filesIn(const fs::path& folder, const std::vector<std::string>& extensions) {
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that does not exist sets the error and gives an empty list; the callers decide
    // whether that is a problem.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string extension = lowerCase(it->path().extension().string());
        if (it->is_regular_file(error) &&
            std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
            files.push_back(it->path());
    }
    // Directory iteration has no fixed order, and scenes and clips are numbered by their place in
    // this list. The order is by characters, so "10.mpg" comes before "2.mpg".
    std::sort(files.begin(), files.end());
    return files;
}

void addScenes(const fs::path& folder, ShowBuilder& show, ShowFolderBuild& build) {
    const fs::path scenes = folder / "scenes";
    const std::vector<fs::path> files = filesIn(scenes, {".gltf", ".glb"});
    if (files.empty()) {
        build.errors.push_back(scenes.string() + ": no scene (NAME.gltf or NAME.glb)");
        return;
    }
    if (files.size() > kTableScenes) {
        build.errors.push_back(scenes.string() + ": " + std::to_string(files.size()) + " scenes, more than a show's " +
                               std::to_string(kTableScenes));
        return;
    }
    std::vector<std::string> names;
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        // Two files can share a stem: with "hall.glb" and "hall.gltf", the first in order is
        // "hall.glb" and is imported, while "hall.gltf" is an error. A name is taken even if its
        // import then fails.
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            build.errors.push_back(file.string() + ": a second scene named '" + name + "'");
            continue;
        }
        names.push_back(name);
        GltfImport imported = importGltfFile(file);
        build.warnings.insert(build.warnings.end(), imported.warnings.begin(), imported.warnings.end());
        if (!imported.error.empty()) {
            build.errors.push_back(imported.error);
            continue;
        }
        SceneProblems problems;
        // The result needs no check, since a scene that is refused leaves its reason in
        // problems.errors.
        addImportedScene(show, name, file.string(), imported.scene, &problems);
        build.warnings.insert(build.warnings.end(), problems.warnings.begin(), problems.warnings.end());
        build.errors.insert(build.errors.end(), problems.errors.begin(), problems.errors.end());
    }
}

void readClips(const fs::path& folder, ShowFolderBuild& build) {
    const fs::path clips = folder / "clips";
    const std::vector<fs::path> files = filesIn(clips, {".m1v", ".mpg"});
    if (files.size() > kVideoClipTableEntries) {
        build.errors.push_back(clips.string() + ": " + std::to_string(files.size()) + " clips, more than a show's " +
                               std::to_string(kVideoClipTableEntries));
        return;
    }
    for (const fs::path& file : files) {
        std::string why;
        // Added before reading, so that a clip's index stays its file's place in the sorted list;
        // a failed read leaves its entry and an error that stops the build.
        build.clips.emplace_back();
        if (!platform::readWholeFile(file.string(), &build.clips.back(), &why))
            build.errors.push_back(file.string() + ": " + why);
    }
}

bool readText(const fs::path& path, std::string* text, std::vector<std::string>* errors) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    if (file) contents << file.rdbuf();
    // Looks at the file's state and not at that of contents: copying an empty file sets the fail
    // bit on contents, yet an empty script is still passed on to the compiler. A directory is
    // refused separately because some platforms let a stream open one.
    if (!file || fs::is_directory(path)) {
        errors->push_back(path.string() + ": cannot read the script");
        return false;
    }
    *text = contents.str();
    return true;
}

}  // namespace

ShowFolderBuild buildShowFolder(const fs::path& folder) {
    ShowFolderBuild build;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        build.errors.push_back(folder.string() + ": not a show folder (no such folder)");
        return build;
    }
    const bool musicRead = readShowMusic(folder, &build.music, &build.errors);
    ShowBuilder show;
    addScenes(folder, show, build);
    readClips(folder, build);
    const fs::path scriptPath = folder / "show.script";
    std::string text;
    // readText stands first so that it runs, and reports an unreadable script, even when the music
    // has already failed.
    if (!readText(scriptPath, &text, &build.errors) || !musicRead || !build.errors.empty()) return build;

    const SongClock clock(build.music.timing);
    if (!clock.valid()) {
        build.errors.push_back(build.music.path.string() + ": " + clock.error());
        return build;
    }
    const auto clips = static_cast<uint32_t>(build.clips.size());
    // Taken after addScenes, as the names and camera counts come from the scenes added to the
    // builder.
    build.names = show.names(clips);
    ScriptCompilation compiled = compileScript(text, scriptPath.string(), clock, build.names);
    if (!compiled.errors.empty()) {
        // Replacing the list loses nothing, as it was empty when compilation began.
        build.errors = std::move(compiled.errors);
        return build;
    }
    std::string tableError;
    // When a table overflows this is an empty archive, and tableError completes the message below.
    build.archive = show.finish(std::move(compiled.script), clips, &tableError);
    if (!tableError.empty()) build.errors.push_back(folder.string() + ": the archive holds " + tableError);
    return build;
}
