/*
 * Fills the global layer table and warp slots with other values, resets them and checks what comes
 * back. The layer reset reaches beyond its own table: it also sets the warp slots that belong to
 * layers and lays out the warp grid. Both tests therefore call resetWarpSlots first and
 * resetLayerTable after it.
 */
#include "render/layer_table.h"

#include "render/device.h"
#include <gtest/gtest.h>

#include "render/warp_grid.h"

namespace {

TEST(LayerTable, ResetGivesEveryLayerItsDefaults) {
    for (LayerState& layer : layerTable) {
        // None of these values is a default, so the checks pass only if the reset writes the
        // fields.
        layer.visible = 1;
        layer.viewportWidth = 5;
        layer.fadeColour = 0x12345678u;
        layer.warpSpeed = 9.0f;
        layer.glowStrength = 3.0f;
        // An entry inside the array, so clearing just the first would not do.
        layer.videoActive[17] = 1;
        layer.videoRate[17] = 2.0f;
    }
    resetWarpSlots();
    resetLayerTable();
    for (const LayerState& layer : layerTable) {
        EXPECT_EQ(layer.visible, 0);
        EXPECT_EQ(layer.camera, nullptr);
        EXPECT_EQ(layer.scene, nullptr);
        EXPECT_EQ(layer.viewportX, 0);
        EXPECT_EQ(layer.viewportY, 0);
        EXPECT_EQ(layer.viewportWidth, kScreenWidth);
        EXPECT_EQ(layer.viewportHeight, kScreenHeight);
        EXPECT_EQ(layer.fadeColour, 0xFFFFFFFFu);
        EXPECT_EQ(layer.fadeAlpha, 0.0f);
        EXPECT_EQ(layer.warpSpeed, 1.0f);
        EXPECT_EQ(layer.warpAmount, 0.0f);
        EXPECT_EQ(layer.warpFunction, 0);
        EXPECT_EQ(layer.glowStrength, 0.0f);
        EXPECT_EQ(layer.videoActive[17], 0);
        EXPECT_EQ(layer.videoRate[17], 0.0f);
    }
}

// Slots 0..4 get amount 0, speed 1 and function 0; the grid covers the
// screen with undistorted coordinates.
TEST(LayerTable, ResetPreparesTheWarpSlotsOfTheLayers) {
    resetWarpSlots();
    // The mark goes into all slots, so that the first one past the layers shows a reset that runs
    // too far.
    for (int i = 0; i < kWarpSlotCount; ++i) warpSlots[i].warpSpeedScaled = 3.0f;
    resetLayerTable();
    for (int i = 0; i < kLayerCount; ++i) {
        EXPECT_EQ(warpSlots[i].warpBlendAngle, 0.0f);
        // The default speed of 1 is held here as 80.
        EXPECT_EQ(warpSlots[i].warpSpeedScaled, 80.0f);
        EXPECT_EQ(warpSlots[i].warpSelected, 0);
    }
    EXPECT_EQ(warpSlots[kLayerCount].warpSpeedScaled, 3.0f);  // the other slots are not the layers'
    // The last vertex is the bottom right corner, where position and coordinates are largest.
    const TexturedScreenVertex& last = warpGridVertices[kWarpGridVertexCount - 1];
    EXPECT_FLOAT_EQ(last.x, static_cast<float>(kScreenWidth));
    EXPECT_FLOAT_EQ(last.y, static_cast<float>(kScreenHeight));
    EXPECT_FLOAT_EQ(last.u, 1.0f);
    EXPECT_FLOAT_EQ(last.v, 0.75f);  // the picture's part of the scene target
}

}  // namespace
