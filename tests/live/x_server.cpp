/*
 * Runs an X server as a child process and works on its screen from outside, as a separate client.
 * The constructor forks the server and learns its display number through a pipe, and the
 * destructor ends the child, so an XServer must outlive its use by the functions below. Those that
 * speak X themselves open a connection for the call and close it on return; keys go through the
 * xdotool program, which finds the display in its environment.
 */
#include "live/x_server.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "support/run_process.h"

namespace {

// Stops a child: asked first, killed when it does not end within a second.
void stopChild(pid_t pid) {
    kill(pid, SIGTERM);
    // 50 looks 20 ms apart make up the second; with WNOHANG, waitpid returns 0 while the child
    // still runs.
    for (int k = 0; k < 50; ++k) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait ends, and it reaps the child so that no zombie stays
    // behind.
    waitpid(pid, nullptr, 0);
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr openDisplay(const XServer& server) { return DisplayPtr(XOpenDisplay(server.display().c_str())); }

}  // namespace

XServer::XServer(int width, int height) : width_(width), height_(height) {
    int ready[2];
    if (pipe(ready) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        close(ready[0]);
        // The server writes the display number it took to this descriptor
        // once it accepts clients.
        const std::string fd = std::to_string(ready[1]);
        // Without -noreset the server would reset itself whenever its last client disconnects,
        // which the short connections made here could cause.
        execl(OSTREL_XVFB, OSTREL_XVFB, "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        // Reached when execl fails. _exit skips the exit handlers and buffered output that the
        // child copied from the test process.
        _exit(127);
    }
    // The parent's copy of the write end has to go: while it is open, a child that dies early
    // would not show as end of file, and the loop below would wait out its 10 seconds.
    close(ready[1]);
    std::string number;
    pollfd fds{ready[0], POLLIN, 0};
    // The 10 seconds apply to each byte, not to the whole number. The bytes "9", "9", newline give
    // "99", so display 99; a timeout or end of file also ends the loop.
    while (pid_ > 0 && poll(&fds, 1, 10000) > 0) {
        char c;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    if (!number.empty()) display_ = std::stoi(number);
}

XServer::~XServer() {
    // After a failed fork pid_ is -1, and kill with -1 would signal every process the user may
    // signal.
    if (pid_ > 0) stopChild(pid_);
}

bool grabScreen(const XServer& server, ScreenGrab* grab) {
    DisplayPtr display = openDisplay(server);
    if (!display) return false;
    const Window root = DefaultRootWindow(display.get());
    XWindowAttributes attributes;
    XGetWindowAttributes(display.get(), root, &attributes);
    XImage* image = XGetImage(display.get(), root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    grab->width = attributes.width;
    grab->height = attributes.height;
    grab->pixels.resize(static_cast<size_t>(grab->width) * grab->height);
    // A 24-bit TrueColor screen: red, green and blue masks 0xFF0000, 0xFF00, 0xFF.
    for (int y = 0; y < grab->height; ++y)
        for (int x = 0; x < grab->width; ++x)
            grab->pixels[static_cast<size_t>(y) * grab->width + x] =
                static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return true;
}

namespace {
// The top-level window of that title on the display, or 0.
Window windowTitled(Display* display, const std::string& title) {
    Window root, parent, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    // Looks at direct children of the root, which is where a program's windows are as long as no
    // window manager puts them into frames.
    for (unsigned k = 0; k < count && found == 0; ++k) {
        // The name's bytes as stored, whatever its encoding (SDL's own
        // windows store Latin-1, its message boxes UTF-8): titles here are ASCII.
        XTextProperty name{};
        if (XGetWMName(display, children[k], &name) && name.value != nullptr) {
            if (title == std::string(reinterpret_cast<const char*>(name.value), name.nitems)) found = children[k];
            XFree(name.value);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}
}  // namespace

bool closeWindow(const XServer& server, const std::string& title) {
    DisplayPtr display = openDisplay(server);
    if (!display) return false;
    const Window window = windowTitled(display.get(), title);
    if (window == 0) return false;
    // The message a window manager sends when the user clicks the close button: the program is
    // asked to close and ends by its own path, its connection intact.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Success means that the event was sent, not that the program has acted on it.
    const bool sent = XSendEvent(display.get(), window, False, NoEventMask, &event) != 0;
    XSync(display.get(), False);
    return sent;
}

unsigned long waitForWindow(const XServer& server, const std::string& title, std::chrono::milliseconds limit) {
    DisplayPtr display = openDisplay(server);
    if (!display) return 0;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The look comes before the time check, so even a limit of 0 looks once.
        if (const Window window = windowTitled(display.get(), title)) return window;
        if (std::chrono::steady_clock::now() > end) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool sendKeys(const XServer& server, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{OSTREL_XDOTOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProcess(argv, {"DISPLAY=" + server.display()}).exitCode == 0;
}
