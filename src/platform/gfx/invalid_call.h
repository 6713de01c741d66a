#pragma once
#include "platform/gfx/d3d9_types.h"

namespace platform::gfx {

// Refuses a call whose arguments this layer does not take: returns
// D3DERR_INVALIDCALL, as D3D9 does. Debug builds also name the reason on
// standard error ("gfx: <reason>") the first time it comes up, and stay
// quiet about it afterwards, so a wrong call made every frame is told once.
// reason starts with the operation's name.
HRESULT invalidCall(const char* reason);

}  // namespace platform::gfx
