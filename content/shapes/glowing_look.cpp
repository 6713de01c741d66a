/*
 * Makes an unlit look whose ONE/ONE blend adds it to the background; white detail under plain
 * MODULATE changes nothing.
 */
#include "glowing_look.h"

#include "painting.h"
#include "platform/gfx/d3d9_types.h"

Look glowingLook(uint32_t texture, uint32_t glow, uint32_t colour) {
    Look look{texture, kTexWhite, kTexFlatNormal, kTexNoGlow, glow, platform::D3DTOP_MODULATE, false};
    look.vertexColour = colour;
    look.transparent = true;
    look.srcBlend = platform::D3DBLEND_ONE;
    look.destBlend = platform::D3DBLEND_ONE;
    return look;
}
