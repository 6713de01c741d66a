/*
 * Turns specs into loaded models and scenes by writing them to a memory buffer and running the
 * program's own loader over it. The other helpers build camera curves and light meshes for such
 * specs, or set up a camera directly.
 */
#include "scene_fixtures.h"

#include "archive/model_section.h"
#include "archive/scene_section.h"
#include "support/model_fixtures.h"

LoadedLibrary::LoadedLibrary(const std::vector<ModelSpec>& models) {
    ByteWriter out;
    writeModelSection(out, models);
    // The cursor points into out's bytes, so out has to outlive the load.
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    loaded = LoadModels(cursor);
}

LoadedLibrary::~LoadedLibrary() {
    // Covers the whole table rather than the loaded count. The table is global, so two libraries
    // must not be alive together.
    for (Model& model : modelTable.models) ReleaseModel(model);
    modelTable.count = 0;
}

bool loadSceneSpec(const SceneSpec& spec, Scene& scene, uint32_t* consumed, uint32_t* written) {
    ByteWriter out;
    writeScene(out, spec);
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    const bool loaded = LoadScene(cursor, scene);
    // Both sizes are filled in even when loading fails; comparing them shows whether the loader
    // read the whole record.
    if (consumed != nullptr) *consumed = cursor.position;
    if (written != nullptr) *written = static_cast<uint32_t>(out.size());
    return loaded;
}

// camera.curve must exist already. The side and up curves have to be created before they can take
// a key.
void placeCamera(Camera& camera, Vec3 eye, Vec3 side, Vec3 up) {
    camera.curve->AddKey(eye.x, eye.y, eye.z, 0, 0, 0, 0);
    camera.curve->CreateSideCurve();
    camera.curve->side->AddKey(side.x, side.y, side.z, 0, 0, 0, 0);
    camera.curve->CreateUpCurve();
    camera.curve->up->AddKey(up.x, up.y, up.z, 0, 0, 0, 0);
}

CurveSpec cameraCurve(Vec3 eye) {
    CurveSpec curve;
    curve.keys = {CurveKeySpec{eye.x, eye.y, eye.z, 0, 0, 0, 0}};
    curve.side = std::make_shared<CurveSpec>();
    // Side and up are points beside the eye, not directions: eye (0, 0, -10) gives side (1, 0,
    // -10) and up (0, 1, -10).
    curve.side->keys = {CurveKeySpec{eye.x + 1, eye.y, eye.z, 0, 0, 0, 0}};
    curve.up = std::make_shared<CurveSpec>();
    curve.up->keys = {CurveKeySpec{eye.x, eye.y + 1, eye.z, 0, 0, 0, 0}};
    return curve;
}

ObjectSpec lightSourceSpec(uint32_t kind, uint32_t colour, Vec3 offset) {
    ObjectSpec object = squareSpec(offset);
    object.materials[0].kind = kind;
    object.materials[0].colour = colour;
    return object;
}
