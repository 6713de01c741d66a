/*
 * Turns shapes given by corners or formulas into vertices, triangle indices and material ranges.
 * Flat shapes are laid down by quad(), curved ones sampled by grid(), and both append to the same
 * arrays, so an index counts from the builder's first vertex and not from the shape's. A caller
 * adds the shapes of one look, calls endSubset() to stamp it on them, repeats this for further
 * looks and takes the result from build(). Indices are 16 bits wide, so one builder can address
 * 65536 vertices.
 */
#include "mesh_builder.h"

#include <cmath>

#include "platform/gfx/d3d9_types.h"
#include "painting.h"

namespace {

// The layer's colour is its texture combined with the result of the layer before; its alpha is its
// texture's alone, as SELECTARG1 ignores the second argument.
TextureLayer layerOf(uint32_t texture, uint32_t colourOp) {
    TextureLayer layer{};
    layer.uScale = 1;
    layer.vScale = 1;
    layer.texture = texture;
    layer.colourOp = colourOp;
    layer.colourArg1 = platform::D3DTA_TEXTURE;
    layer.colourArg2 = platform::D3DTA_CURRENT;
    layer.alphaOp = platform::D3DTOP_SELECTARG1;
    layer.alphaArg1 = platform::D3DTA_TEXTURE;
    layer.alphaArg2 = platform::D3DTA_CURRENT;
    return layer;
}

struct SphereShape {
    Vec3 centre;
    float radius;
};
Vec3 spherePoint(const void* shape, float a, float b) {
    const auto& s = *static_cast<const SphereShape*>(shape);
    const float polar = a * kPi, azimuth = b * 2 * kPi;
    // Rows run from the top pole down, columns counter-clockwise seen from
    // above: the outside faces outwards.
    return s.centre + s.radius * Vec3{std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                      std::sin(polar) * std::sin(azimuth)};
}

struct TorusShape {
    Vec3 centre;
    float major, minor;
};
// a = 0 is the outer equator at major + minor from the axis, a = 0.25 the underside at y = -minor,
// a = 0.5 the inner equator at major - minor.
Vec3 torusPoint(const void* shape, float a, float b) {
    const auto& t = *static_cast<const TorusShape*>(shape);
    const float tube = a * 2 * kPi, around = b * 2 * kPi;
    const float ring = t.major + t.minor * std::cos(tube);
    // Rows run from the outer equator downwards first, as the sphere's do.
    return t.centre + Vec3{ring * std::cos(around), -t.minor * std::sin(tube), ring * std::sin(around)};
}

struct TubeShape {
    Vec3 start;
    float length, radius;
};
Vec3 tubePoint(const void* shape, float a, float b) {
    const auto& t = *static_cast<const TubeShape*>(shape);
    const float around = b * 2 * kPi;
    return t.start + Vec3{a * t.length, -t.radius * std::sin(around), t.radius * std::cos(around)};
}

}  // namespace

Vec3 normalised(Vec3 v) {
    const float length = std::sqrt(dot(v, v));
    return length > 0 ? (1 / length) * v : Vec3{0, 0, 0};
}

Matrix4 translation(Vec3 offset) { return scaling({1, 1, 1}, offset); }

Matrix4 scaling(Vec3 f, Vec3 offset) {
    // Points are row vectors, so the offset stands in the last row and is added after the scaling:
    // x = 3 with f.x = 2 and offset.x = 1 gives 7.
    return Matrix4{{{f.x, 0, 0, 0}, {0, f.y, 0, 0}, {0, 0, f.z, 0}, {offset.x, offset.y, offset.z, 1}}};
}

SubsetMaterial materialOf(const Look& look) {
    SubsetMaterial m{};
    m.colour = look.vertexColour;
    m.srcBlend = look.srcBlend;
    m.destBlend = look.destBlend;
    m.transparent = look.transparent ? 1 : 0;
    m.lit = look.lit ? 1 : 0;
    m.noShadow = look.castsShadow ? 0 : 1;
    m.layers[0] = layerOf(look.diffuse, platform::D3DTOP_MODULATE);
    m.layers[0].isVideo = look.video ? 1 : 0;
    m.layers[1] = layerOf(look.detail, look.combine);
    // The last three layers are disabled as colour operations, so they only carry their texture
    // numbers and leave the blend of the two diffuse maps alone.
    m.layers[2] = layerOf(look.normal, platform::D3DTOP_DISABLE);
    m.layers[3] = layerOf(look.specular, platform::D3DTOP_DISABLE);
    m.layers[4] = layerOf(look.glow, platform::D3DTOP_DISABLE);
    m.kind = look.kind;
    return m;
}

uint16_t MeshBuilder::vertex(Vec3 position, float u, float v) {
    MeshVertex vertex{};
    vertex.position = position;
    for (auto& set : vertex.uv) {
        set[0] = u;
        set[1] = v;
    }
    vertices_.push_back(vertex);
    return static_cast<uint16_t>(vertices_.size() - 1);
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float uRepeat, float vRepeat) {
    const uint16_t ia = vertex(a, 0, 0), ib = vertex(b, uRepeat, 0), ic = vertex(c, uRepeat, vRepeat),
                   id = vertex(d, 0, vRepeat);
    // The two triangles share the diagonal from a to c. They skip the test in triangle(), so a
    // quad with no area still adds its indices.
    indices_.insert(indices_.end(), {ia, ib, ic, ia, ic, id});
}

void MeshBuilder::box(Vec3 lo, Vec3 hi, float repeatPerUnit) {
    const Vec3 size = hi - lo;
    // Corners named by x (l/r), y (b/t), z (n/f: near is low z).
    const Vec3 lbn{lo.x, lo.y, lo.z}, rbn{hi.x, lo.y, lo.z}, ltn{lo.x, hi.y, lo.z}, rtn{hi.x, hi.y, lo.z};
    const Vec3 lbf{lo.x, lo.y, hi.z}, rbf{hi.x, lo.y, hi.z}, ltf{lo.x, hi.y, hi.z}, rtf{hi.x, hi.y, hi.z};
    struct Face {
        Vec3 a, b, c, d;
        float u, v;
    };
    // Each face as seen from outside, clockwise from its top left.
    const Face faces[6] = {
        {ltn, rtn, rbn, lbn, size.x, size.y},  // near (-z)
        {rtf, ltf, lbf, rbf, size.x, size.y},  // far (+z)
        {ltf, ltn, lbn, lbf, size.z, size.y},  // left (-x)
        {rtn, rtf, rbf, rbn, size.z, size.y},  // right (+x)
        {ltf, rtf, rtn, ltn, size.x, size.z},  // top (+y)
        {lbn, rbn, rbf, lbf, size.x, size.z},  // bottom (-y)
    };
    // Repeats follow each face's own size: a box 2 wide, 1 high and 3 deep at 0.5 per unit gets 1
    // x 0.5 on the near face and 1.5 x 0.5 on the left.
    for (const Face& f : faces) quad(f.a, f.b, f.c, f.d, f.u * repeatPerUnit, f.v * repeatPerUnit);
}

void MeshBuilder::grid(int rows, int columns, Vec3 (*position)(const void*, float, float), const void* shape,
                       float uRepeat, float vRepeat) {
    const auto first = static_cast<uint16_t>(vertices_.size());
    // Both loops include their end: on a closed shape the last column stands where the first does
    // but carries u = uRepeat, so the texture does not run backwards across the seam.
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            const float a = static_cast<float>(r) / rows, b = static_cast<float>(c) / columns;
            vertex(position(shape, a, b), b * uRepeat, a * vRepeat);
        }
    }
    const int stride = columns + 1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const auto tl = static_cast<uint16_t>(first + r * stride + c);
            const auto tr = static_cast<uint16_t>(tl + 1), bl = static_cast<uint16_t>(tl + stride),
                       br = static_cast<uint16_t>(bl + 1);
            triangle(tl, tr, br);
            triangle(tl, br, bl);
        }
    }
}

// A triangle whose corners (nearly) meet, such as those at a sphere's poles,
// would give its vertices a zero face normal: it is left out.
void MeshBuilder::triangle(uint16_t a, uint16_t b, uint16_t c) {
    const Vec3 e1 = vertices_[b].position - vertices_[a].position, e2 = vertices_[c].position - vertices_[a].position;
    const Vec3 n = cross(e1, e2);
    // The squared cross product is both squared edge lengths times the squared sine of their
    // angle, so this drops corners whose sine is at most 1e-4, whatever the size. A zero edge
    // gives 0 <= 0 and goes too.
    if (dot(n, n) <= 1e-8f * dot(e1, e1) * dot(e2, e2)) return;
    indices_.insert(indices_.end(), {a, b, c});
}

void MeshBuilder::sphere(Vec3 centre, float radius, int rings, int segments, float uRepeat, float vRepeat) {
    const SphereShape shape{centre, radius};
    // Each quad of the first and last ring loses the triangle that collapses at the pole: 8 rings
    // of 16 segments give 224 triangles, not 256.
    grid(rings, segments, spherePoint, &shape, uRepeat, vRepeat);
}

void MeshBuilder::torus(Vec3 centre, float major, float minor, int rings, int segments) {
    const TorusShape shape{centre, major, minor};
    grid(rings, segments, torusPoint, &shape, 1, 4);
}

void MeshBuilder::tube(Vec3 start, float length, float radius, int rings, int segments, float uRepeat,
                       float vRepeat) {
    const TubeShape shape{start, length, radius};
    grid(rings, segments, tubePoint, &shape, uRepeat, vRepeat);
}

void MeshBuilder::surface(int rows, int columns, const std::function<Vec3(float a, float b)>& position, float uRepeat,
                          float vRepeat) {
    grid(rows, columns,
         [](const void* shape, float a, float b) {
             return (*static_cast<const std::function<Vec3(float, float)>*>(shape))(a, b);
         },
         &position, uRepeat, vRepeat);
}

// Touches only the vertices added since the last call, so it must follow the shapes of its look
// and come before those of the next.
void MeshBuilder::endSubset(const Look& look) {
    // The second diffuse map repeats more often than the first.
    for (size_t i = subsetStartVertex_; i < vertices_.size(); ++i) {
        vertices_[i].uv[1][0] = vertices_[i].uv[0][0] * look.detailRepeat;
        vertices_[i].uv[1][1] = vertices_[i].uv[0][1] * look.detailRepeat;
        vertices_[i].diffuse = look.vertexColour;
    }
    subsetStartVertex_ = vertices_.size();
    materials_.push_back(materialOf(look));
    // A range holds running totals, not sizes: two boxes with a look each give {12, 24} and then
    // {24, 48}.
    ranges_.push_back(SubsetRange{static_cast<uint32_t>(indices_.size() / 3), static_cast<uint32_t>(vertices_.size())});
}

// Copies the arrays and closes nothing: triangles added after the last endSubset() lie in no
// range.
ObjectSpec MeshBuilder::build() const {
    ObjectSpec object;
    object.vertices = vertices_;
    object.indices = indices_;
    object.materials = materials_;
    object.ranges = ranges_;
    object.vertexTriangles = vertexTrianglesOf(indices_, vertices_.size());
    return object;
}

Look seeThrough(Look look) {
    look.transparent = true;
    look.srcBlend = platform::D3DBLEND_SRCALPHA;
    look.destBlend = platform::D3DBLEND_INVSRCALPHA;
    look.castsShadow = false;
    return look;
}

ObjectSpec lightMarker(Vec3 p, uint32_t kind, uint32_t colour) {
    constexpr float s = 0.05f;
    MeshBuilder mesh;
    mesh.quad(p + Vec3{-s, s, 0}, p + Vec3{s, s, 0}, p + Vec3{s, -s, 0}, p + Vec3{-s, -s, 0});
    Look look{kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow};
    look.lit = false;
    // endSubset() copies this colour, alpha included, into each vertex and into the material.
    look.vertexColour = colour;
    look.kind = kind;
    mesh.endSubset(look);
    return mesh.build();
}
