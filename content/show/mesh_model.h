#pragma once
#include <cstdint>

#include "imported_scene.h"
#include "model_writer.h"
#include "scene_textures.h"

// A mesh of an imported scene as an archive model.
//
// | scene                                  | model                                                      |
// |----------------------------------------|------------------------------------------------------------|
// | primitive (one per material)           | one object with one subset; more objects when it has more  |
// |                                        | than 65,535 vertices, each triangle whole in one of them   |
// | position, normal                       | position, normal with z negated (the scene's coordinates   |
// |                                        | are right-handed, the engine's left-handed); triangles     |
// |                                        | turned round so that their fronts stay fronts              |
// | (the engine replaces normals by face normals and makes tangent frames at load)      |
// | vertex colour × base colour factor     | vertex colour (A8R8G8B8)                                   |
// | base colour factor                     | subset colour                                              |
// | base colour texture                    | diffuse map (layer 0, UV set 0); second diffuse map white, |
// |                                        | multiplied                                                 |
// | normal texture                         | normal map (layer 2, UV set 2, which the tangent frames    |
// |                                        | follow); none: the flat normal                             |
// | KHR_materials_specular texture, else   | specular map (layer 3, UV set 3); none: no highlights      |
// | metallic-roughness texture             |                                                            |
// | emissive texture with a factor not 0   | glow map (layer 4, UV set 4); none: out of the glow pass   |
// | each texture's TEXCOORD_n              | the vertex's UV set of that texture's layer                |
// | alpha mode BLEND                       | transparent: source alpha over the rest, casts no shadow   |
// | alpha mode OPAQUE, MASK                | opaque (the engine draws no cut-outs)                      |
// | double-sided                           | not kept: only fronts are drawn                            |
// | no material                            | the glTF default: white, no textures                       |
//
// An image's texture is the texture table's slot firstTextureSlot plus its
// place in SceneTextures::textures; a layer without one takes the standard
// textures (white, flat normal, black).

// The model of scene.meshes[meshIndex] (in range). Primitives without
// triangles make no object.
ModelSpec modelOfMesh(const ImportedScene& scene, uint32_t meshIndex, const SceneTextures& textures,
                      uint32_t firstTextureSlot);

// The most vertices an object holds: its triangles name them in 16 bits.
constexpr uint32_t kMaxObjectVertices = 65535;
