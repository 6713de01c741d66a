#pragma once
#include <cstdint>

// The one window of the program and its message queue, in the shape the
// window procedure expects: messages with a code and two parameters, taken
// with PeekMessage and handed to the procedure with DispatchMessage.
namespace platform {

// Message codes.
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_COMMAND = 0x0111;

// Virtual-key codes of WM_KEYDOWN: letters are their upper-case ASCII codes.
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_PRIOR = 0x21;  // Page Up
constexpr uint32_t VK_NEXT = 0x22;   // Page Down
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_RIGHT = 0x27;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;

struct Window;
using WindowHandle = Window*;
using WindowProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct WindowClass {
    WindowProcedure procedure;
    const char* className;
};

struct Message {
    WindowHandle window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Returns a non-zero class atom, 0 when the class cannot be registered.
uint16_t RegisterClassEx(const WindowClass& windowClass);

// Creates a hidden window of the registered class with the given client
// size, ready for an OpenGL context. Null on failure.
WindowHandle CreateWindowEx(const char* className, const char* title, int x, int y, int width, int height);
void ShowWindow(WindowHandle window, int showCommand);
void UpdateWindow(WindowHandle window);

// Sends WM_DESTROY to the window's procedure, then destroys the window.
bool DestroyWindow(WindowHandle window);
void PostQuitMessage(int exitCode);

// Takes the next message into *message and returns true, or returns false
// when the queue is empty. WM_QUIT comes after every other queued message.
bool PeekMessage(Message* message);
void TranslateMessage(const Message* message);
intptr_t DispatchMessage(const Message* message);
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Returns the new display count; the cursor shows while it is 0 or more.
int ShowCursor(bool show);

// For the graphics layer: the SDL window behind a handle (an SDL_Window*).
void* nativeWindow(WindowHandle window);

}  // namespace platform
