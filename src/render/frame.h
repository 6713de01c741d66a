#pragma once

struct LayerState;

// Renders and presents one frame at frameTimeMs.
void renderFrame();

// After the scene and effects of layer currentLayer (layer is its record):
// its alpha objects, its composite onto the back buffer and its fade.
void completeLayer(const LayerState& layer);
