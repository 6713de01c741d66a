#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive_spec.h"
#include "painting.h"
#include "script_compiler.h"

// Collects a show's archive place by place: textures, library models and
// scenes get their numbers in the order they are added, and scenes their
// names for the script. The archive's tables hold at most 50 textures, 50
// models and 10 scenes.
constexpr size_t kTableTextures = 50, kTableModels = 50, kTableScenes = 10;

class ShowBuilder {
public:
    ShowBuilder();

    // The texture's number in the table.
    uint32_t texture(const Painting& painting);
    uint32_t texture(TextureSpec texture);
    size_t textureCount() const { return archive_.textures.size(); }
    // The model's number in the library.
    uint32_t model(ModelSpec model);
    const std::vector<ModelSpec>& library() const { return archive_.models; }
    // Adds a scene under the name the script calls it by. Its timeline
    // switches the animation channel on at its start, and its draw list
    // draws every subset of its models (transparent ones last).
    void scene(const std::string& name, SceneSpec scene);

    // What the script may name: the scenes with their cameras and the clips.
    ScriptNames names(uint32_t clips) const;
    // The archive with the script's tracks and timeline, listing the clips;
    // empty with *error set when a table overflows.
    ArchiveSpec finish(CompiledScript script, uint32_t clips, std::string* error);

private:
    ArchiveSpec archive_;
    std::vector<std::string> sceneNames_;
};
