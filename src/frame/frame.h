#pragma once

struct LayerState;

// Whether a layer's scene and camera are animated to the layer's scene time
// before they are drawn, or drawn as they were last animated (the start-up
// warm-up, which may change no scene).
enum class SceneAnimation { kToSceneTime, kAsLastAnimated };

// Renders and presents one frame at frameTimeMs; drawOnTop, when given,
// draws over the finished picture on the back buffer just before the present.
void renderFrame(void (*drawOnTop)() = nullptr);

// One visible layer, layerTable[currentLayer] (layer is that record), from
// its scene target's clear to its fade on the current screen target. The
// warp slot of the layer is expected to be prepared.
void drawLayer(const LayerState& layer, SceneAnimation animation);

// The scene passes of drawLayer alone: the layer's picture in its rectangle
// of sceneRenderTarget, before the image effects.
void drawLayerScene(const LayerState& layer, SceneAnimation animation);
