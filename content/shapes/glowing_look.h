#pragma once
#include <cstdint>

#include "mesh_builder.h"

// A surface that shines by itself: unlit, added onto what lies behind it,
// in its texture times its colour. It writes its texture's alpha, so it
// shows in a layer laid over others, and casts no shadow.
Look glowingLook(uint32_t texture, uint32_t glow, uint32_t colour);
