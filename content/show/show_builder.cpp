/*
 * Gathers textures, models and scenes into one archive, where a texture's or model's number is its
 * position in its table. Models go in before the scenes that draw them. The script comes last: it
 * is compiled against names(), and finish() joins its tracks and timeline to the rest.
 */
#include "show_builder.h"

#include "scene_building.h"

namespace {
constexpr uint32_t kStandardTextureSize = 64;
}  // namespace

ShowBuilder::ShowBuilder() {
    // The standard textures take the first numbers, so a show's own textures start after them.
    archive_.textures = standardTextures(kStandardTextureSize);
    archive_.materials = {whiteMaterial()};
}

uint32_t ShowBuilder::texture(const Painting& painting) { return texture(encode(painting)); }

uint32_t ShowBuilder::texture(TextureSpec texture) {
    archive_.textures.push_back(std::move(texture));
    return static_cast<uint32_t>(archive_.textures.size() - 1);
}

uint32_t ShowBuilder::model(ModelSpec model) {
    archive_.models.push_back(std::move(model));
    return static_cast<uint32_t>(archive_.models.size() - 1);
}

void ShowBuilder::scene(const std::string& name, SceneSpec scene) {
    scene.timeline = {timelineEntry(0, kAnimationChannelA, kAnimationChannelB)};
    // Works from the library as it stands now, so the models this scene places must already be in
    // it.
    scene.drawItems = drawList(scene, archive_.models);
    archive_.scenes.push_back(std::move(scene));
    sceneNames_.push_back(name);
}

ScriptNames ShowBuilder::names(uint32_t clips) const {
    ScriptNames names;
    // scene() appends to both lists together, so one index serves both.
    for (size_t s = 0; s < sceneNames_.size(); ++s)
        names.scenes.push_back({sceneNames_[s], static_cast<uint32_t>(archive_.scenes[s].cameraCurves.size())});
    names.clips = clips;
    return names;
}

ArchiveSpec ShowBuilder::finish(CompiledScript script, uint32_t clips, std::string* error) {
    const auto over = [&](size_t count, size_t room, const char* what) {
        if (count <= room) return false;
        *error = std::to_string(count) + " " + what + ", more than the table's " + std::to_string(room);
        return true;
    };
    // Stops at the first table that overflows: 51 textures give "51 textures, more than the
    // table's 50", and *error stays untouched when everything fits.
    if (over(archive_.textures.size(), kTableTextures, "textures") ||
        over(archive_.models.size(), kTableModels, "models") || over(archive_.scenes.size(), kTableScenes, "scenes"))
        return {};
    // A copy, so the builder keeps its own tables unchanged.
    ArchiveSpec archive = archive_;
    archive.tracks = std::move(script.tracks);
    archive.timeline = std::move(script.timeline);
    archive.videoClipPlaceholders.assign(clips, 0);
    return archive;
}
