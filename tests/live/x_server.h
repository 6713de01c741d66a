#pragma once
#include <chrono>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// A virtual X server (Xvfb) of its own for one test, on a display number
// the server picks itself, with no window manager. Stopped with the object.
class XServer {
public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return display_ >= 0; }
    // ":N", for DISPLAY.
    std::string display() const { return ":" + std::to_string(display_); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    pid_t pid_ = -1;
    int display_ = -1;
    int width_, height_;
};

// The whole screen as 0xRRGGBB pixels, rows top first.
struct ScreenGrab {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool grabScreen(const XServer& server, ScreenGrab* grab);

// Asks the program's top-level window to close, as a window manager does when
// the user closes it (WM_DELETE_WINDOW). False when no window has that title.
bool closeWindow(const XServer& server, const std::string& title);

// Waits for a top-level window of that title to appear: its id, or 0 after
// the limit.
unsigned long waitForWindow(const XServer& server, const std::string& title, std::chrono::milliseconds limit);

// Runs xdotool on the server with these arguments (for instance "key",
// "Escape"); true when it succeeded.
bool sendKeys(const XServer& server, const std::vector<std::string>& arguments);
