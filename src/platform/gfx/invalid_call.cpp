#include "platform/gfx/invalid_call.h"

#ifndef NDEBUG
#include <cstdio>
#include <set>
#include <string>
#endif

namespace platform::gfx {

// Called from the thread that draws, as every operation of the layer is.
HRESULT invalidCall([[maybe_unused]] const char* reason) {
#ifndef NDEBUG
    static std::set<std::string> told;
    if (told.insert(reason).second) std::fprintf(stderr, "gfx: %s\n", reason);
#endif
    return D3DERR_INVALIDCALL;
}

}  // namespace platform::gfx
