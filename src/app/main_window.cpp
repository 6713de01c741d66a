/*
 * Creates the program's window and turns its messages into actions on the running show. The class
 * has to be registered first, because the window is created by that class's name. Key presses go
 * from windowProc to the authoring keys and then, if those don't take them, to the view and camera
 * keys. Escape and a close request both destroy the window, and its destruction posts the quit
 * message that ends the main loop.
 */
#include "app/main_window.h"

#include "app/free_camera.h"
#include "app/overlay.h"
#include "app/transport.h"
#include "render/post_processing.h"

char windowTitle[64] = "the OSTREL";
char windowClassName[64] = "theOstrelDemoEngine";
platform::WindowHandle mainWindow = nullptr;

uint16_t registerWindowClass() {
    return platform::RegisterClassEx(platform::WindowClass{windowProc, windowClassName});
}

int createMainWindow(int showCommand) {
    mainWindow = platform::CreateWindowEx(windowClassName, windowTitle, 0, 0, 1032, 795);
    if (mainWindow == nullptr) return 0;
    platform::ShowWindow(mainWindow, showCommand);
    platform::UpdateWindow(mainWindow);
    return 1;
}

namespace {
// Authoring keys first; every key may change the picture, so a paused show
// draws it again.
bool onAuthoringKey(uintptr_t virtualKey) {
    requestFrame();
    if (transportKey(static_cast<uint32_t>(virtualKey))) return true;
    if (virtualKey != platform::VK_TAB) return false;
    toggleOverlay();
    return true;
}

void onKeyDown(platform::WindowHandle window, uintptr_t virtualKey) {
    // Outside authoring, Tab and the transport keys get no special handling and go through the
    // switch like other keys.
    if (authoring && onAuthoringKey(virtualKey)) return;
    switch (virtualKey) {
        case platform::VK_ESCAPE:
            platform::DestroyWindow(window);
            break;
        case platform::VK_SPACE:
        case 'G':
            toggleFreeCamera();
            break;
        case 'H':
            glowOnlyView = !glowOnlyView;
            break;
        // Passed on without testing here whether the free camera is on.
        default:
            moveFreeCamera(static_cast<uint32_t>(virtualKey), freeCameraPosition, freeCameraForward, freeCameraUp);
            break;
    }
}
}  // namespace

intptr_t windowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        // Both ways of closing end here, so the handle is cleared in one place.
        case platform::WM_DESTROY:
            mainWindow = nullptr;
            platform::PostQuitMessage(0);
            return 0;
        case platform::WM_PAINT:  // nothing is drawn outside frames
            return 0;
        case platform::WM_CLOSE:
            platform::DestroyWindow(window);
            return 0;
        case platform::WM_KEYDOWN:
            onKeyDown(window, wParam);
            return 0;
        default:
            return platform::DefWindowProc(window, message, wParam, lParam);
    }
}
