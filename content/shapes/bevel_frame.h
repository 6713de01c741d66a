#pragma once
#include "mesh_builder.h"

// A rectangular frame around an opening, as round a picture or a pane: its
// front faces -z, its back lies in the plane z = centre.z. Every edge facing
// the viewer is bevelled, and every face is flat (its own vertices), so the
// bevels catch the light as hard edges do.
struct FrameShape {
    Vec3 centre;       // of the opening, on the back plane
    float width;       // of the opening
    float height;      // of the opening
    float border;      // from the opening's edge to the frame's outer edge
    float depth;       // from the back plane to the front face
    float bevel;       // the width of the bevels, less than half the border
};
void bevelFrame(MeshBuilder& mesh, const FrameShape& frame, float repeatPerUnit);
