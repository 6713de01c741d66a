/*
 * Holds the layer records that the sequencer fills and the renderer draws. Start-up replaces whole
 * records, while clearing the switches leaves amounts and colours alone, so these last from frame
 * to frame.
 */
#include "render/layer_table.h"

#include "render/device.h"
#include "render/drawn_size.h"
#include "render/warp_grid.h"

LayerState layerTable[kLayerCount];
int32_t currentLayer = 0;

namespace {

// A full-screen rectangle, a white fade colour and warp speed 1; everything
// else off or zero.
LayerState defaultLayer() {
    LayerState layer{};
    clearLayerSwitches(layer);
    layer.fadeColour = 0xFFFFFFFFu;
    layer.warpSpeed = 1.0f;
    return layer;
}

}  // namespace

const LayerState* topVisibleLayer() {
    // Going down from the highest index finds the layer drawn last; a visible one without a scene
    // is passed over.
    for (int i = kLayerCount - 1; i >= 0; --i) {
        const LayerState& layer = layerTable[i];
        if (layer.visible != 0 && layer.scene != nullptr) return &layer;
    }
    return nullptr;
}

void clearLayerSwitches(LayerState& layer) {
    layer.visible = 0;
    layer.camera = nullptr;
    layer.scene = nullptr;
    layer.viewportX = 0;
    layer.viewportY = 0;
    layer.viewportWidth = kScreenWidth;
    layer.viewportHeight = kScreenHeight;
    layer.shadowsOn = 0;
    layer.streakOn = 0;
    layer.accumulationOn = 0;
    layer.fadeOn = 0;
    layer.warpFunction = 0;
    layer.glowOn = 0;
}

void resetLayerTable() {
    // The grid takes the drawn size, 512 x 384 at scale 2, so drawnSize must already be set; the
    // records' rectangles stay in full-size pixels.
    buildWarpGrid(0.0f, 0.0f, static_cast<float>(drawnSize.screenWidth), static_cast<float>(drawnSize.screenHeight));
    for (int i = 0; i < kLayerCount; ++i) {
        setWarpAmount(0.0f, i);
        setWarpSpeed(1.0f, i);
        selectWarpFunction(0, i);
        updateWarpCoordinates(i);
        layerTable[i] = defaultLayer();
    }
}
