#pragma once
#include <string>
#include <vector>

#include "imported_scene.h"
#include "show_builder.h"

// An imported scene as one scene of a show.
//
// | scene                         | show                                                          |
// |-------------------------------|---------------------------------------------------------------|
// | mesh on nodes that do not move| one library model, placed at each node (the first placement a |
// |                               | copy, the others share it)                                    |
// | mesh on a moving node         | a library model of its own, its vertices where the node is at |
// |                               | the start, moved by its controllers (node_motion.h)           |
// | more than 50 placements       | the meshes of nodes that do not move merged into the scene's  |
// |                               | own model, their transforms baked in, one object per material |
// | perspective camera (5 at most,| a camera, in node order (the engine draws every camera with a |
// | in node order)                | 45° vertical field of view and the viewport's aspect)         |
// | no camera                     | camera 0 looking at the whole scene from its front (+z)       |
// | point light                   | a light source at the node (29 at most beside the ambient     |
// |                               | light); colour as given, range as lightRange says             |
// | (always)                      | an ambient light of kSceneAmbient, or of the colour a node's  |
// |                               | ostrel_ambient gives (node_extras.h)                          |
// | no light                      | the ambient light brighter (kLonelyAmbient) and a white point |
// |                               | light above and beside camera 0                               |

// The ambient light of every imported scene (A8R8G8B8), and of a scene
// without lights of its own.
constexpr uint32_t kSceneAmbient = 0xFF202020u;
constexpr uint32_t kLonelyAmbient = 0xFF484848u;

// The engine's longest light range: the alpha of the light's colour x 20 / 255.
constexpr float kLongestLightRange = 20.0f;

// A light's range in the engine: the distance out to which it lights at full
// strength (beyond it, strength falls as range / distance). From a glTF light
// of intensity I candela, whose illuminance I / d² falls to 1 lux at d =
// sqrt(I): sqrt(I), at most the light's own range when it has one, and at
// most kLongestLightRange.
float lightRange(const ImportedPointLight& light);

struct SceneProblems {
    std::vector<std::string> warnings;  // "FILE: what is left out", each once
    std::vector<std::string> errors;    // "FILE: why the scene cannot be shown"
};

// Adds the scene under its name with its textures and models; false (and
// nothing added to the show) with the errors in *problems.
bool addImportedScene(ShowBuilder& show, const std::string& name, const std::string& fileName,
                      const ImportedScene& scene, SceneProblems* problems);
