#pragma once
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "model_writer.h"
#include "scene/math3d.h"
#include "scene/mesh_records.h"

inline constexpr float kPi = std::numbers::pi_v<float>;

// Meshes built in code. Surfaces face the viewer when
// their triangles run clockwise as the viewer sees them, so the face
// normals the loader computes point towards the viewer.

// How a surface looks: the texture of each material layer (by number in
// the show's table), how the two diffuse maps combine, and its flags.
struct Look {
    uint32_t diffuse;
    uint32_t detail;
    uint32_t normal;
    uint32_t specular;
    uint32_t glow;                // 1 keeps the surface out of the glow pass
    uint32_t combine = 5;         // layer 1's colour operation (D3DTOP_MODULATE2X)
    bool lit = true;
    uint32_t vertexColour = 0xFFFFFFFFu;  // A8R8G8B8; its alpha is the coverage the alpha-object pass writes
    float detailRepeat = 3;       // the detail map repeats this often per diffuse repeat
    // A transparent surface blends itself in the ambient pass with these factors.
    bool transparent = false;
    uint32_t srcBlend = 0;
    uint32_t destBlend = 0;
    uint32_t kind = kSubsetSurface;
    // The diffuse layer shows the video clip numbered `diffuse` instead of a texture.
    bool video = false;
    // Glass and other see-through surfaces leave no shadow.
    bool castsShadow = true;
};

// The look blended over what is behind it by its alpha (source alpha over
// the rest), as glass is, casting no shadow.
Look seeThrough(Look look);

// Collects vertices and triangles subset by subset.
class MeshBuilder {
public:
    // A quad from its corners as seen from the front, clockwise from the top
    // left; texture coordinates run (0, 0) to (uRepeat, vRepeat).
    void quad(Vec3 topLeft, Vec3 topRight, Vec3 bottomRight, Vec3 bottomLeft, float uRepeat = 1, float vRepeat = 1);
    // An axis-aligned box, faces outwards.
    void box(Vec3 low, Vec3 high, float repeatPerUnit);
    // A sphere of rings x segments quads with shared vertices.
    void sphere(Vec3 centre, float radius, int rings, int segments, float uRepeat = 2, float vRepeat = 1);
    // A torus around the y axis.
    void torus(Vec3 centre, float major, float minor, int rings, int segments);
    // A tube along +x from start: (rings + 1) x (segments + 1) vertices, ring
    // by ring, each ring from (0, 0, radius) on towards -y; the seam repeats
    // its vertices. Texture u runs around, v along.
    void tube(Vec3 start, float length, float radius, int rings, int segments, float uRepeat, float vRepeat);
    // A surface over a grid of rows x columns quads with shared vertices:
    // (rows + 1) x (columns + 1) of them, row by row, at position(a, b) for a
    // (down the rows) and b (along a row) in 0..1. Texture u runs with b, v
    // with a. The outside is the side from which a runs down and b to the
    // right, as for the sphere, whose rows run from the top pole down.
    void surface(int rows, int columns, const std::function<Vec3(float a, float b)>& position, float uRepeat,
                 float vRepeat);
    // Vertices so far: the number the next vertex gets.
    size_t vertexCount() const { return vertices_.size(); }
    // A vertex of a surface built by hand, with its texture coordinates, and
    // a triangle of such vertices, clockwise as seen from its front; a
    // triangle whose corners (nearly) meet is left out.
    uint16_t vertex(Vec3 position, float u, float v);
    void triangle(uint16_t a, uint16_t b, uint16_t c);
    // Ends the current subset with the look its triangles have.
    void endSubset(const Look& look);
    ObjectSpec build() const;

private:
    void grid(int rows, int columns, Vec3 (*position)(const void* shape, float a, float b), const void* shape,
              float uRepeat, float vRepeat);

    std::vector<MeshVertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<SubsetMaterial> materials_;
    std::vector<SubsetRange> ranges_;
    size_t subsetStartVertex_ = 0;
};

SubsetMaterial materialOf(const Look& look);

// A light-source object: a small tetrahedron around position whose subset
// has the kind (point or ambient light) and whose vertex colour gives the
// light's colour and, by its alpha, the range (alpha / 255 x 20).
ObjectSpec lightMarker(Vec3 position, uint32_t kind, uint32_t colour);

Vec3 normalised(Vec3 v);
Matrix4 translation(Vec3 offset);
Matrix4 scaling(Vec3 factors, Vec3 offset);
