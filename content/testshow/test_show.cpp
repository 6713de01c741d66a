/*
 * Gathers the parts of the test show into one archive description. The models come before the
 * scenes because showScenes reads them, and the script is timed by a song that has only its speed
 * and tempo set.
 */
#include "test_show.h"

#include "show_models.h"
#include "show_scenes.h"
#include "show_script.h"
#include "scene_building.h"
#include "show_textures.h"

namespace {
XmModule showClock() {
    XmModule song;
    song.speed = 6;
    song.bpm = 140;
    return song;
}
}  // namespace

ArchiveSpec testShowArchive() {
    ArchiveSpec archive;
    archive.textures = showTextures();
    archive.materials = {whiteMaterial()};
    archive.models = showModels();
    archive.scenes = showScenes(archive.models);
    ShowScript script = showScript(showClock());
    archive.tracks = std::move(script.tracks);
    archive.timeline = std::move(script.timeline);
    return archive;
}
