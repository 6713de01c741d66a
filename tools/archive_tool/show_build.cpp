/*
 * Reads a show folder into a build held in memory, reports its warnings and errors, and only then
 * writes files. One error ends the run before the archive is encoded, while warnings let it go on.
 * The archive goes out first and a song text's module second, then the commands that play the two
 * together are printed.
 */
#include "archive_tool/show_build.h"

#include <cstdio>
#include <filesystem>

#include "archive_spec.h"
#include "byte_writer.h"
#include "show_folder.h"

int buildShowArchive(const std::string& folder, const std::string& out) {
    const ShowFolderBuild show = buildShowFolder(folder);
    for (const std::string& warning : show.warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());
    for (const std::string& error : show.errors) std::fprintf(stderr, "%s\n", error.c_str());
    if (!show.errors.empty()) return 1;
    const std::vector<uint8_t> archive = writeArchive(show.archive);
    // A tracker's module is played from where it is; a song text's module exists only once written.
    const bool songText = show.music.path.extension() == ".song";
    // With OUT as demo.bin a song text's module becomes demo.xm; a tracker's module keeps its own
    // path and is not copied.
    const std::string music = songText ? std::filesystem::path(out).replace_extension(".xm").string()
                                       : show.music.path.string();
    const auto written = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        if (writeFile(path, bytes)) return true;
        std::fprintf(stderr, "ostrel-archive: cannot write '%s'\n", path.c_str());
        return false;
    };
    // The archive is written first, so it stays on disk when the module then fails.
    if (!written(out, archive) || (songText && !written(music, show.music.module))) return 2;
    std::printf("wrote %s (%zu bytes)%s\n", out.c_str(), archive.size(),
                songText ? (" and its song " + music).c_str() : "");
    std::printf("play it: ostrel --archive %s --music %s   (or: ostrel --show %s)\n", out.c_str(), music.c_str(),
                folder.c_str());
    if (!show.clips.empty()) std::printf("its video clips play with --show only\n");
    return 0;
}
