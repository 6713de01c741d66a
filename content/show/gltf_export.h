#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive_spec.h"

// A scene of an archive written as a glTF 2.0 scene in one binary file
// (.glb), so that a place built in code can be looked at in other tools and
// read back by the import. The mapping is mesh_model.h's table run
// backwards, with the same mirror (scene_space.h):
//
// | archive                                  | glTF                                                     |
// |------------------------------------------|----------------------------------------------------------|
// | a model: the own model, each library     | one mesh, written once however many placements draw it   |
// | model a placement copies; a shared       |                                                          |
// | placement draws the model of the slot    |                                                          |
// | it names, followed to its end            |                                                          |
// | subset of an object                      | one primitive with a material of its own                 |
// | own model                                | node "own model", no matrix                              |
// | placement k                              | node "placement k" with its matrix, mirrored             |
// | vertex position, normal                  | POSITION, NORMAL with z negated; triangles turned round; |
// |                                          | NORMAL left out when every normal of the subset is zero  |
// |                                          | (built in code, made by the engine at load; glTF viewers |
// |                                          | then make flat normals)                                  |
// | subset colour                            | base colour factor                                       |
// | vertex colour                            | COLOR_0 = vertex colour / subset colour per channel, so  |
// |                                          | that factor x COLOR_0 is the vertex colour again (a      |
// |                                          | channel above the subset's is held at the subset's)      |
// | diffuse map (layer 0)                    | base colour texture                                      |
// | normal map (layer 2)                     | normal texture                                           |
// | specular map (layer 3)                   | metallic-roughness texture                               |
// | glow map (layer 4)                       | emissive texture, emissive factor 1                      |
// | a standard texture (white diffuse, flat  | no texture                                               |
// | normal, no glow) in its layer            |                                                          |
// | the UV sets of layer 0 and of the        | TEXCOORD_0 (layer 0) and further TEXCOORD_n, each set    |
// | layers with a texture                    | with the same UVs written once                           |
// | transparent subset                       | alpha mode BLEND                                         |
// | texture slot                             | image: the colour JPEG as it is when the alpha is        |
// |                                          | opaque, else a PNG with the alpha; as a normal map a PNG |
// |                                          | with the normal's z (the alpha) in blue, biased          |
// | point-light marker subset                | KHR_lights_punctual point light at the engine's light    |
// |                                          | position (its object's centre through the placement),   |
// |                                          | colour of its first vertex, range alpha / 255 x 20,      |
// |                                          | intensity range² (so that it reads back with its range)  |
// | camera 0's first key                     | node "camera" with a perspective camera of the engine's  |
// |                                          | field of view and planes, looking along the key          |
// | the first ambient-light marker           | the custom property ostrel_ambient = "RRGGBB" on the     |
// |                                          | node of its model (node_extras.h)                        |
//
// Read back, a textureless layer takes TEXCOORD_0, and the second diffuse map
// is white again. Left out (each said once in GltfExport::leftOut when the
// scene has it): controllers, path and lathe sets, group objects, second
// diffuse maps, video clips on a diffuse layer, blending other
// than source alpha over the rest, unlit surfaces, surfaces casting no
// shadow, the other cameras and camera moves, the timeline and draw list.

struct GltfExport {
    std::vector<uint8_t> glb;  // empty when error is set
    std::vector<std::string> leftOut;
    // "texture 7: why" when a texture the scene uses cannot be decoded.
    std::string error;
};

// The scene archive.scenes[sceneIndex] (in range) with the models it names.
// Its placements, texture slots and triangles name what the archive and
// their objects hold, as our generators make them.
GltfExport exportSceneGltf(const ArchiveSpec& archive, uint32_t sceneIndex);
