#pragma once
#include <string>
#include <vector>

#include "imported_scene.h"
#include "model_writer.h"
#include "scene/math3d.h"
#include "scene_writer.h"

// The cameras and lights of an imported scene (the table in show_scene.h).

// The box around what a scene shows, in the engine's space.
struct SceneBounds {
    bool empty = true;
    Vec3 low{0, 0, 0}, high{0, 0, 0};
    void add(Vec3 p);
};

// Adds the scene's cameras to spec.cameraCurves and its lights, or the
// lights a scene without them gets, to its own model (markers and the
// controllers that move them). What cannot be shown is a warning
// "FILE: camera 'NAME': ...".
void addViews(const ImportedScene& scene, const std::string& fileName, const SceneBounds& bounds, SceneSpec& spec,
              ModelSpec& own, std::vector<std::string>* warnings);
