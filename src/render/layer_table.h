#pragma once
#include <cstdint>

struct Camera;
struct Scene;

// Up to five layers make a frame, drawn one over the other in index order.
constexpr int kLayerCount = 5;
// Video clip slots the frame can run; their flags live in record 0 only.
constexpr int kVideoSlotCount = 128;

// What one layer shows this frame. The track sequencer rewrites the table at
// the start of every frame: it clears visible, camera, scene, shadowsOn,
// streakOn, accumulationOn, fadeOn, glowOn, warpFunction and the videoActive
// flags and resets the rectangle; every other field keeps the value it last
// received, so amounts, colours and rates persist across frames.
struct LayerState {
    uint8_t visible;          // the layer draws a scene this frame
    Camera* camera;           // camera of `scene` to view through
    Scene* scene;             // scene to draw
    uint32_t sceneTime;       // local time of the scene and camera, ms
    int32_t viewportX;        // the layer's rectangle in the scene target
    int32_t viewportY;        // and on the screen, pixels of the 1024 x 768 picture
    int32_t viewportWidth;
    int32_t viewportHeight;
    uint8_t shadowsOn;        // point lights use the shadow pixel shaders
    uint8_t streakOn;
    float streakAmount;       // >= 0
    uint8_t accumulationOn;
    uint8_t fadeOn;           // lay a fade over the rectangle after the layer
    uint32_t fadeColour;      // ARGB; only red, green and blue are used
    float fadeAlpha;          // 0..1
    int32_t warpFunction;     // screen-warp function number, 0..12
    float warpSpeed;          // speed factor of the warp animation
    float warpAmount;         // 0..1, peak strength of the warp
    uint8_t glowOn;
    float glowStrength;       // >= 0
    uint8_t videoActive[kVideoSlotCount];  // the clip should play this frame (record 0 only)
    float videoRate[kVideoSlotCount];      // playback rate given when the clip starts (record 0 only)
};

extern LayerState layerTable[kLayerCount];

// Index of the layer being drawn; the scene drawing and the post effects read
// layerTable[currentLayer].
extern int32_t currentLayer;

// The topmost layer that shows a scene, as the sequencer left the table for
// the frame drawn last (the picture on the screen); null when none does.
const LayerState* topVisibleLayer();

// Clears the per-frame switches of a layer (visible, camera, scene, shadows,
// streak, accumulation, fade, glow, warp function) and gives it the full
// 1024 x 768 rectangle. Amounts, colours, rates and scene times keep their
// values.
void clearLayerSwitches(LayerState& layer);

// Start-up defaults, once the device exists: builds the warp grid over the
// whole back buffer, gives warp slots 0..4 amount 0, speed 1, function
// 0 and their coordinates, and sets every record to its defaults (full-screen
// rectangle, white fade colour, warp speed 1, everything else zero).
void resetLayerTable();
