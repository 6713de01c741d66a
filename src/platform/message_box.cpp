#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/display.h"

namespace platform {

namespace {
MessageBoxSink& messageBoxSink() {
    static MessageBoxSink sink;
    return sink;
}
}  // namespace

void setMessageBoxSink(MessageBoxSink sink) { messageBoxSink() = std::move(sink); }

void MessageBox(const char* text, const char* caption) {
    if (messageBoxSink()) {
        messageBoxSink()(text, caption);
        return;
    }
    if (caption[0] != '\0') {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
    std::fflush(stderr);
    if (hasDisplay()) {
        // Fails quietly when no dialog can be shown; the line above was written.
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
    }
}

}  // namespace platform
