#pragma once
#include <cstdint>

#include "platform/gfx/d3d9.h"
#include "render/drawn_size.h"

struct LayerState;

// When set, the glow pass shows its result alone instead of adding it (the
// H key switches it).
extern uint8_t glowOnlyView;

// A layer's rectangle in pixels as drawn (drawnRect), the same in the scene
// target and on the back buffer.
EffectRect layerRect(const LayerState& layer);

// The image effects of a layer, run on its rectangle of the scene target
// after the scene is drawn, and the passes that lay the layer onto the back
// buffer. Each expects the device objects and the shader set to exist, and
// draws with its row of render/pass_states.h over the state it finds.

// The state every image effect starts from (every channel written, the
// default stage cascade), whatever the scene's last pass left.
void beginImageEffects();

// Blurs glowText1 in place through glowText2 with seven pairs of separable
// seven-tap passes, each overwriting its destination. Leaves blending off
// and sampler 0 wrapping.
void blurPasses();

// Copies R of the target into the glow source, keeps rgb x alpha x strength
// x 10 (the lighting passes write the glow mask into alpha), blurs it and
// adds it back over R, or shows it alone when glowOnlyView is set. Device
// states are restored from savedStateBlock afterwards. Strength <= 0: nothing.
void applyGlow(platform::IDirect3DSurface9* target, const EffectRect& rect, float strength);

// Lays five 20 %-opaque copies of R back over it, each one farther out, the
// corners drifting on sinusoids of frameTimeMs. Amount <= 0: nothing.
void applyStreak(platform::IDirect3DSurface9* target, const EffectRect& rect, float amount);

// Mixes R of the scene target with the accumulated previous frames (about
// 10 % new picture); the mix becomes both the picture and the new
// accumulation. Leaves the scene target as the render target.
void applyAccumulation(const EffectRect& rect);

// Lays the scene target onto the back buffer through the warp grid, blended
// by the scene target's alpha.
void compositeLayer();

// Lays the current layer's fade colour at fadeAlpha over its rectangle on the
// current render target.
void drawFade();
