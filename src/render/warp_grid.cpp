#include "render/warp_grid.h"

#include "render/device.h"
#include "render/screen_vertex.h"

using namespace platform;

TexturedScreenVertex warpGridVertices[kWarpGridVertexCount];
uint16_t warpGridIndices[kWarpGridIndexCount];
WarpSlot warpSlots[kWarpSlotCount];
int32_t currentWarpSlot = 0;
bool warpGridUndistorted = true;

namespace {

// One grid step of the texture coordinates, 1/120 in single precision.
constexpr float kGridStep = 1.0f / 120.0f;
// The vertical step of the coordinates: 0.75 / 120, so that v ends at 0.75.
constexpr float kPictureRowStep = 0.00625f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kWarpSpeedScale = 80.0f;

}  // namespace

void buildWarpGrid(float x0, float y0, float x1, float y1) {
    for (int r = 0; r < kWarpGridEdge; ++r) {
        for (int c = 0; c < kWarpGridEdge; ++c) {
            TexturedScreenVertex& vertex = warpGridVertices[r * kWarpGridEdge + c];
            vertex.x = x0 + static_cast<float>(c) * (x1 - x0) * kGridStep;
            vertex.y = y0 + static_cast<float>(r) * (y1 - y0) * kGridStep;
            vertex.z = 0.0f;
            vertex.rhw = 0.0f;
            vertex.colour = kOpaqueWhite;
            vertex.u = static_cast<float>(c) * kGridStep;
            vertex.v = static_cast<float>(r) * kGridStep;
        }
    }
    warpGridUndistorted = false;  // v runs to 1 here, not to 0.75
}

void buildWarpIndices() {
    uint16_t* index = warpGridIndices;
    for (int r = 0; r + 1 < kWarpGridEdge; ++r) {
        for (int c = 0; c + 1 < kWarpGridEdge; ++c) {
            const auto a = static_cast<uint16_t>(r * kWarpGridEdge + c);
            const uint16_t below = a + kWarpGridEdge;
            *index++ = below;
            *index++ = a;
            *index++ = below + 1;
            *index++ = below + 1;
            *index++ = a;
            *index++ = a + 1;
        }
    }
}

void resetWarpSlots() {
    for (WarpSlot& slot : warpSlots) {
        slot = WarpSlot{0, 0.0f, kHalfPi, 0.0f, kWarpSpeedScale, 0};
    }
}

void advanceWarpPhase(uint32_t time, int32_t slot) {
    currentWarpSlot = slot;
    WarpSlot& s = warpSlots[slot];
    const uint32_t delta = time - s.warpLastTime;
    s.warpLastTime = time;
    s.warpPhase = static_cast<float>(s.warpPhase + static_cast<double>(s.warpSpeedScaled) * s.warpRate * delta);
}

void setWarpAmount(float amount, int32_t slot) {
    currentWarpSlot = slot;
    warpSlots[slot].warpBlendAngle = amount * kHalfPi;
}

void setWarpSpeed(float speed, int32_t slot) {
    currentWarpSlot = slot;
    warpSlots[slot].warpSpeedScaled = speed * kWarpSpeedScale;
}

void selectWarpFunction(int32_t number, int32_t slot) {
    currentWarpSlot = slot;
    WarpSlot& s = warpSlots[slot];
    if (number != s.warpSelected) s.warpPhase = 0.0f;
    s.warpSelected = number % kWarpFunctionCount;
}

void updateWarpCoordinates(int32_t slot) {
    currentWarpSlot = slot;
    // A negative number keeps its sign through the modulo and names no
    // function: the picture then stays undistorted.
    const int32_t number = warpSlots[slot].warpSelected;
    const WarpFunction warp = warpFunctions[number >= 0 ? number : 0];
    TexturedScreenVertex* vertex = warpGridVertices;
    bool undistorted = true;
    for (int r = 0; r < kWarpGridEdge; ++r) {
        const float v = static_cast<float>(r) * kPictureRowStep;
        for (int c = 0; c < kWarpGridEdge; ++c, ++vertex) {
            const float u = static_cast<float>(c) * kGridStep;
            const WarpCoordinate warped = warp(u, v);
            vertex->u = warped.u;
            vertex->v = warped.v;
            undistorted = undistorted && warped.u == u && warped.v == v;
        }
    }
    warpGridUndistorted = undistorted;
}

// Undistorted, the coordinates are one affine function of the position over
// the whole grid, so the grid's four corners as two triangles, split along
// the same diagonal as every cell, give each pixel the coordinates the
// 28,800 small ones give (a whole-show film of both is identical frame for
// frame), for a fraction of the rasteriser's set-up work.
void drawWarpGrid() {
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    if (warpGridUndistorted) {
        constexpr int kLastRow = (kWarpGridEdge - 1) * kWarpGridEdge, kLastColumn = kWarpGridEdge - 1;
        const TexturedScreenVertex corners[4] = {warpGridVertices[kLastRow], warpGridVertices[0],
                                                 warpGridVertices[kLastRow + kLastColumn],
                                                 warpGridVertices[kLastColumn]};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof corners[0]);
    } else {
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, kWarpGridVertexCount, kWarpGridPrimitiveCount,
                                       warpGridIndices, D3DFMT_INDEX16, warpGridVertices,
                                       sizeof(TexturedScreenVertex));
    }
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->EndScene();
}
