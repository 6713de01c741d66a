#include "test_show.h"

#include "show_models.h"
#include "show_scenes.h"
#include "show_script.h"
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
    // The device material of every frame: white diffuse and ambient reflectance.
    platform::D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    material.Specular = {0, 0, 0, 1};
    material.Emissive = {0, 0, 0, 1};
    material.Power = 20;
    archive.materials = {material};
    archive.models = showModels();
    archive.scenes = showScenes(archive.models);
    ShowScript script = showScript(showClock());
    archive.tracks = std::move(script.tracks);
    archive.timeline = std::move(script.timeline);
    return archive;
}
