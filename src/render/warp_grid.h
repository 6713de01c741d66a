#pragma once
#include <cstdint>

#include "render/screen_vertex.h"

// Every layer reaches the screen as a grid of 120 x 120 textured quads over
// the back buffer. A warp function maps each grid point's texture coordinate
// to a distorted one, animated by a phase; the result is blended with the
// undistorted coordinate by the slot's warp amount. The grid is shared and
// recomputed for each layer just before that layer is drawn.

constexpr int kWarpGridEdge = 121;  // grid points per row and per column
constexpr int kWarpGridVertexCount = kWarpGridEdge * kWarpGridEdge;
constexpr int kWarpGridQuadCount = (kWarpGridEdge - 1) * (kWarpGridEdge - 1);
constexpr int kWarpGridIndexCount = kWarpGridQuadCount * 6;
constexpr int kWarpGridPrimitiveCount = kWarpGridQuadCount * 2;
constexpr int kWarpSlotCount = 16;     // slots 0..4 serve the layers of the same index
constexpr int kWarpFunctionCount = 13;

// Row-major from the top left: index r * 121 + c.
extern TexturedScreenVertex warpGridVertices[kWarpGridVertexCount];
// Per quad with top-left vertex a: a + 121, a, a + 122, a + 122, a, a + 1.
extern uint16_t warpGridIndices[kWarpGridIndexCount];

struct WarpSlot {
    int32_t warpSelected;     // selected function, n modulo 13 with the sign of n
    float warpRate;           // phase rate of the function that last ran in the slot
    float warpBlendAngle;     // amount times pi/2
    float warpPhase;          // grows without bound with the warp time
    float warpSpeedScaled;    // speed times 80
    uint32_t warpLastTime;    // warp time of the previous phase update, ms
};
extern WarpSlot warpSlots[kWarpSlotCount];

// The slot the warp functions read; every slot operation below sets it.
extern int32_t currentWarpSlot;

// True when the grid's coordinates are the undistorted picture, (u, v) of
// every point as the last updateWarpCoordinates computed them without a warp.
extern bool warpGridUndistorted;

// The input coordinate of the previous call of function 10, shared by all
// slots and kept across frames.
extern float smearPreviousU;
extern float smearPreviousV;

struct WarpCoordinate {
    float u, v;
};
// A warp function takes an undistorted texture coordinate and returns the
// coordinate to sample, reading (and possibly setting the rate of) the slot
// currentWarpSlot.
using WarpFunction = WarpCoordinate (*)(float u, float v);
extern const WarpFunction warpFunctions[kWarpFunctionCount];

// Screen positions over (x0, y0)..(x1, y1), white, coordinates 0..1 without a
// half-pixel offset.
void buildWarpGrid(float x0, float y0, float x1, float y1);
void buildWarpIndices();
void resetWarpSlots();

// `time` is the warp time in ms; the phase advances by speed x rate x the
// time since the previous update (unsigned, so the first update counts from 0).
void advanceWarpPhase(uint32_t time, int32_t slot);
void setWarpAmount(float amount, int32_t slot);
void setWarpSpeed(float speed, int32_t slot);
// A number other than the stored one restarts the phase at 0.
void selectWarpFunction(int32_t number, int32_t slot);
// Texture coordinates of the whole grid from the slot's function; v runs to
// 0.75 because the picture fills the upper 1024 x 768 of the scene target.
void updateWarpCoordinates(int32_t slot);

// Draws the grid onto the current render target with the texture, blending
// and stage states in force; depth testing is off for the draw and on after.
void drawWarpGrid();
