/*
 * Finds a show's one song and produces both the module bytes to play and the timing the script is
 * counted in. A ready module keeps its bytes as they are and is loaded briefly to obtain its
 * timing. A song text is compiled, and its module is written out as bytes and also kept as the
 * timing.
 */
#include "show_music.h"

#include "music/module_file.h"
#include "music/module_loader.h"
#include "platform/files.h"
#include "song_compiler.h"
#include "song_timing.h"

namespace {

bool readModule(const std::filesystem::path& path, ShowMusic* music, std::vector<std::string>* errors) {
    std::string why;
    if (!platform::readWholeFile(path.string(), &music->module, &why)) {
        errors->push_back(path.string() + ": " + why);
        return false;
    }
    // Loading also proves that the bytes are a playable module; the song itself is needed just for
    // timingOf and is freed right after.
    Song* song = LoadModuleBytes(music->module, path.string(), &why);
    if (song == nullptr) {
        errors->push_back(path.string() + ": " + LastSongLoadError());
        return false;
    }
    music->timing = timingOf(*song);
    FreeSong(song);
    return true;
}

}  // namespace

bool readSongText(const std::filesystem::path& path, ShowMusic* music, std::vector<std::string>* errors) {
    CompiledSong song;
    if (!compileSongFile(path.string(), &song, errors)) return false;
    // The module carries the sounds itself: the program has no streams of them.
    for (XmInstrument& instrument : song.module.instruments)
        for (XmSample& sample : instrument.samples) sample.zeroFilled = false;
    music->path = path;
    // Written before the next line moves song.module away.
    music->module = writeXm(song.module);
    music->timing = std::move(song.module);
    return true;
}

bool readShowMusic(const std::filesystem::path& folder, ShowMusic* music, std::vector<std::string>* errors) {
    const std::filesystem::path module = folder / "music.xm", text = folder / "music.song";
    std::error_code ignored;
    // With an error code, exists does not throw; a path that cannot be checked counts as absent.
    const bool hasModule = std::filesystem::exists(module, ignored), hasText = std::filesystem::exists(text, ignored);
    // Equal flags cover both bad cases, neither file and both files, and hasModule then tells
    // which message fits.
    if (hasModule == hasText) {
        errors->push_back(folder.string() + ": " +
                          (hasModule ? "both music.xm and music.song; a show has one song"
                                     : "no song: music.xm (a tracker's module) or music.song (song text)"));
        return false;
    }
    music->path = hasModule ? module : text;
    return hasModule ? readModule(module, music, errors) : readSongText(text, music, errors);
}
