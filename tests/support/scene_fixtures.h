#pragma once
#include <memory>
#include <vector>

#include "archive/data_cursor.h"
#include "model_writer.h"
#include "scene/scene.h"
#include "scene_writer.h"

// Scenes for tests: a library written with the archive writer and loaded
// into the ModelTable, and scenes on the heap (they are large).

// Loads the models into the ModelTable; the destructor releases them.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::vector<ModelSpec>& models);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    bool loaded = false;
};

// A constructed scene that is released at the end.
struct TestScene {
    TestScene() : scene(std::make_unique<Scene>()) {}
    ~TestScene() { ReleaseScene(*scene); }
    Scene& operator*() { return *scene; }
    Scene* operator->() { return scene.get(); }
    std::unique_ptr<Scene> scene;
};

// Writes the scene record and loads it; fills consumed with the bytes read.
bool loadSceneSpec(const SceneSpec& spec, Scene& scene, uint32_t* consumed = nullptr, uint32_t* written = nullptr);

// Gives camera a curve that stands still at eye with the two axis points.
void placeCamera(Camera& camera, Vec3 eye, Vec3 side, Vec3 up);

// A camera curve: one eye key with side and up companions of one key each.
CurveSpec cameraCurve(Vec3 eye);
// A mesh whose single subset has the kind and colour given.
ObjectSpec lightSourceSpec(uint32_t kind, uint32_t colour, Vec3 offset = {0, 0, 0});
