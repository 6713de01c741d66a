/*
 * Locates the running executable through /proc and ends the process with status 3.
 */
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "platform/temp_files.h"

namespace platform {

std::string programPath(const char* fallback) {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink truncates silently, so a completely filled buffer counts as failure.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return fallback;
    return std::string(path, static_cast<size_t>(length));
}

void abortProcess() {
    std::fputs("abnormal program termination\n", stderr);
    std::fflush(stderr);
    // _Exit skips atexit handlers and destructors, so this must run first.
    removeRunFolder();
    std::_Exit(3);
}

}  // namespace platform
