#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imported_scene.h"
#include "model_writer.h"

// The engine's own animations that glTF lacks, from a node's custom
// properties (glTF `extras`, which a 3D editor exports from an object's
// custom properties). Each is a string of numbers; times are seconds, and
// every one repeats for as long as its scene is on:
//
// | property          | value                      | the node's mesh                                     |
// |-------------------|----------------------------|-----------------------------------------------------|
// | ostrel_spin       | X Y Z SECONDS              | turns X, Y and Z whole turns about the axes through |
// |                   |                            | its centre every SECONDS                            |
// | ostrel_twist      | X Y Z SECONDS              | twists about its centre to X, Y, Z degrees (at its  |
// |                   |                            | rim) and back every SECONDS                         |
// | ostrel_colour     | RRGGBB SECONDS [RRGGBB     | its colour goes to each colour in the SECONDS given |
// |                   | SECONDS ...]               | and starts again from its own                       |
// | ostrel_uv_scroll  | U V SECONDS                | its textures move by U, V every SECONDS (whole      |
// |                   |                            | numbers join seamlessly)                            |
// | ostrel_uv_scale   | U V SECONDS                | its textures are scaled to U, V and back every      |
// |                   |                            | SECONDS                                             |
// | ostrel_look       | glow or unlit              | glow: adds its colour to what is behind, unlit and  |
// |                   |                            | casting no shadow; unlit: its colour as it is       |
// | ostrel_ambient    | RRGGBB                     | (on any node; the first counts) the colour of the   |
// |                   |                            | scene's ambient light                               |

// Whether the node has one of the properties above that animates.
bool hasEngineAnimations(const ImportedNode& node);

// The controllers of the node's properties for a model whose objects
// `meshes` hold the node's mesh and whose object `whole` is the mesh as one
// (a group of them, or the one object). A property whose value cannot be
// read is left out with a warning "FILE: node 'NAME': ostrel_spin: why".
std::vector<ControllerSpec> engineAnimations(const ImportedNode& node, const std::vector<uint32_t>& meshes,
                                             uint32_t whole, const std::string& fileName,
                                             std::vector<std::string>* warnings);

// The scene's ostrel_ambient as A8R8G8B8; none when no node has one that
// can be read (each one that cannot, warned of as above).
std::optional<uint32_t> sceneAmbient(const ImportedScene& scene, const std::string& fileName,
                                     std::vector<std::string>* warnings);

// The node's ostrel_look applied to the subsets of its mesh's objects (with
// a warning as above for a value that is neither).
void applyLook(const ImportedNode& node, std::vector<ObjectSpec>& objects, const std::string& fileName,
               std::vector<std::string>* warnings);
