/*
 * Decides from the environment and the shared display settings whether SDL draws offscreen; an
 * empty variable counts as unset.
 */
#include "platform/display.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}
}  // namespace

bool hasDisplay() {
    if (isSet("SDL_VIDEODRIVER")) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return false;
    }
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

void chooseVideoDriver() {
    // A driver the user named is kept. Overwriting must be on, since a variable that is present
    // but empty would otherwise stay empty.
    if (!isSet("SDL_VIDEODRIVER") && (displaySettings().offscreen || !hasDisplay()))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace platform

namespace platform {

DisplaySettings& displaySettings() {
    static DisplaySettings settings;
    return settings;
}

}  // namespace platform
