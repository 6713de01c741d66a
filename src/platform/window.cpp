/*
 * Runs the program's single SDL window behind a message queue. PeekMessage first turns pending SDL
 * events into queued messages, then hands out the oldest; DispatchMessage passes it to the
 * window's procedure, and DefWindowProc answers WM_CLOSE with DestroyWindow. A class must be
 * registered before CreateWindowEx can find it, and messages are queued only while liveWindow is
 * set. The shared state has no locks, so these calls belong on one thread.
 */
#include "platform/window.h"

#include <SDL.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/stop_signals.h"

namespace platform {

struct Window {
    SDL_Window* sdlWindow;
    WindowProcedure procedure;
};

namespace {

struct RegisteredClass {
    std::string name;
    WindowProcedure procedure;
};

std::vector<RegisteredClass> registeredClasses;
std::deque<Message> queuedMessages;
Window* liveWindow = nullptr;
bool quitPosted = false;
bool stopPosted = false;  // a stop signal's close, posted once
int quitCode = 0;
int cursorCount = 0;

bool startVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    chooseVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // The GL driver stays loaded for the whole run; SDL would otherwise
    // unload it with each window and load it again for the next.
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

// Virtual-key code of an SDL key, 0 for keys the program has no use for.
uint32_t virtualKeyOf(SDL_Keycode key) {
    // SDL's letter codes are the lower-case ASCII ones, so the offset from a is carried over to A:
    // c (99) becomes C (67).
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
    if (key == SDLK_ESCAPE) return VK_ESCAPE;
    if (key == SDLK_SPACE) return VK_SPACE;
    if (key == SDLK_TAB) return VK_TAB;
    if (key == SDLK_PAGEUP) return VK_PRIOR;
    if (key == SDLK_PAGEDOWN) return VK_NEXT;
    if (key == SDLK_HOME) return VK_HOME;
    if (key == SDLK_LEFT) return VK_LEFT;
    if (key == SDLK_RIGHT) return VK_RIGHT;
    return 0;
}

void post(uint32_t code, uintptr_t wParam = 0) {
    if (liveWindow == nullptr) return;
    queuedMessages.push_back(Message{liveWindow, code, wParam, 0});
}

// Turns pending SDL events into window messages; a stop signal closes the
// window as the user would.
void translateEvents() {
    if (stopSignal() != 0 && !stopPosted) {
        stopPosted = true;
        post(WM_CLOSE);
    }
    SDL_Event event;
    while (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                post(WM_CLOSE);
                break;
            case SDL_WINDOWEVENT:
                // SDL follows the closing of its last window with SDL_QUIT, so one click can post
                // WM_CLOSE twice. DestroyWindow drops the second if the first one ended the
                // window.
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) post(WM_CLOSE);
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) post(WM_PAINT);
                break;
            case SDL_KEYDOWN:  // auto-repeat arrives as further key-downs
                if (uint32_t vk = virtualKeyOf(event.key.keysym.sym)) post(WM_KEYDOWN, vk);
                break;
            default:
                break;
        }
    }
}

}  // namespace

uint16_t RegisterClassEx(const WindowClass& windowClass) {
    if (windowClass.procedure == nullptr || windowClass.className == nullptr) return 0;
    registeredClasses.push_back({windowClass.className, windowClass.procedure});
    // The first class gets 0xC001. The value only tells success from failure, as CreateWindowEx
    // looks classes up by name.
    return static_cast<uint16_t>(0xC000 + registeredClasses.size());
}

WindowHandle CreateWindowEx(const char* className, const char* title, int x, int y, int width, int height) {
    const RegisteredClass* found = nullptr;
    // The loop runs to the end, so of several classes with the same name the one registered last
    // wins.
    for (const RegisteredClass& c : registeredClasses) {
        if (c.name == className) found = &c;
    }
    // The video subsystem is started last, only once the class is known and no other window is
    // alive.
    if (found == nullptr || liveWindow != nullptr || !startVideo()) return nullptr;
    SDL_Window* sdlWindow = SDL_CreateWindow(title, x == 0 ? SDL_WINDOWPOS_CENTERED : x,
                                             y == 0 ? SDL_WINDOWPOS_CENTERED : y, width, height,
                                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (sdlWindow == nullptr) return nullptr;
    liveWindow = new Window{sdlWindow, found->procedure};
    // A quit left over from an earlier window must not end the new window's message loop.
    quitPosted = false;
    return liveWindow;
}

void ShowWindow(WindowHandle window, int showCommand) {
    if (window == nullptr) return;
    if (showCommand == SW_HIDE) {
        SDL_HideWindow(window->sdlWindow);
    } else {
        SDL_ShowWindow(window->sdlWindow);
    }
}

void UpdateWindow(WindowHandle window) {
    if (window != nullptr) window->procedure(window, WM_PAINT, 0, 0);
}

bool DestroyWindow(WindowHandle window) {
    if (window == nullptr || window != liveWindow) return false;
    // The procedure runs while the window is still alive, so it can still use the handle. If it
    // calls PostQuitMessage, the quit survives the erase below because it is a flag and not a
    // queue entry.
    window->procedure(window, WM_DESTROY, 0, 0);
    // Messages still queued for the window go with it.
    std::erase_if(queuedMessages, [window](const Message& m) { return m.window == window; });
    SDL_DestroyWindow(window->sdlWindow);
    liveWindow = nullptr;
    delete window;
    return true;
}

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

bool PeekMessage(Message* message) {
    translateEvents();
    if (!queuedMessages.empty()) {
        *message = queuedMessages.front();
        queuedMessages.pop_front();
        return true;
    }
    // Reached only with the queue empty. Clearing the flag delivers WM_QUIT once for a
    // PostQuitMessage.
    if (quitPosted) {
        quitPosted = false;
        *message = Message{nullptr, WM_QUIT, static_cast<uintptr_t>(quitCode), 0};
        return true;
    }
    return false;
}

// No character messages exist here, so there is nothing to derive from a key-down.
void TranslateMessage(const Message*) {}

intptr_t DispatchMessage(const Message* message) {
    // The handle is compared before it is followed, so a message taken out before its window was
    // destroyed is dropped. WM_QUIT has a null window and ends here too.
    if (message->window == nullptr || message->window != liveWindow) return 0;
    return message->window->procedure(message->window, message->message, message->wParam, message->lParam);
}

intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

int ShowCursor(bool show) {
    // Hides and shows nest: two hides take the count from 0 to -2, and the cursor returns only
    // after two shows.
    cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCount;
}

void* nativeWindow(WindowHandle window) { return window ? window->sdlWindow : nullptr; }

}  // namespace platform
