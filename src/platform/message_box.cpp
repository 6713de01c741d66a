#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display.h"

namespace platform {

namespace {
constexpr const char* kProgramName = "ostrel";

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
        // The title names the program; Return and Escape both close the
        // box, as its one button. Fails quietly when no dialog can be shown:
        // the line above was written.
        const std::string title = caption[0] != '\0' ? std::string(kProgramName) + ": " + caption : kProgramName;
        const SDL_MessageBoxButtonData ok{
            SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
        const SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR, nullptr, title.c_str(), text, 1, &ok, nullptr};
        int pressed = 0;
        SDL_ShowMessageBox(&box, &pressed);
    }
}

}  // namespace platform
