#pragma once
#include <vector>

#include "mesh_builder.h"

// Solids made by pushing a flat outline along a straight line: gears,
// bevelled boxes, bars and discs.

struct Point2 {
    float x, y;
};

// Where a solid stands: its local x, y and z axes in the model and the
// point its local origin goes to. The axes must be a rotation of the
// model's (unit length, at right angles, x cross y = z), or the surfaces
// would turn inside out.
struct Axes {
    Vec3 origin{0, 0, 0};
    Vec3 x{1, 0, 0};
    Vec3 y{0, 1, 0};
    Vec3 z{0, 0, 1};
};
// The axes turned so that local z runs along the model's x or y.
Axes alongX(Vec3 origin);
Axes alongY(Vec3 origin);

// A closed solid: the outline (counter-clockwise around the local origin,
// which it must be star-shaped about: every ray from the origin crosses
// it once) between local z = -depth / 2 and depth / 2, its rims cut back
// by a bevel of the given width (0 keeps them sharp). The walls are split
// into `slices` along z, so that bending controllers have vertices to
// bend. Texture coordinates: the caps carry the whole texture across the
// outline's widest radius; walls and bevels run u along the outline and v
// along z, uvPerUnit repeats per unit.
void prism(MeshBuilder& mesh, const std::vector<Point2>& outline, float depth, float bevel, const Axes& axes,
           float uvPerUnit, int slices = 1);

std::vector<Point2> circleOutline(float radius, int segments);
std::vector<Point2> rectangleOutline(float halfWidth, float halfHeight);
// A spur gear of `teeth` teeth between the root and the tip radius, tooth 0
// centred on the local x axis turned on by `turnTeeth` tooth spacings
// (0.5 puts a gap there). Teeth and gaps are about equally wide at the
// pitch circle halfway between the radii, so two gears of the same tooth
// spacing mesh where a tooth of one faces a gap of the other.
std::vector<Point2> gearOutline(int teeth, float rootRadius, float tipRadius, float turnTeeth = 0);
