#include "app/main_loop.h"

#include "platform/window.h"

void runMainLoop(void (*idleStep)()) {
    platform::Message message{};
    do {
        if (platform::PeekMessage(&message)) {
            platform::TranslateMessage(&message);
            platform::DispatchMessage(&message);
        } else {
            idleStep();
        }
        // Tested after idle iterations too: it sees the last message taken.
    } while (message.message != platform::WM_QUIT);
}
