#include "platform/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

std::string GetEnvironmentVariableA(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

FileHandle CreateTemporaryFile(const char* path) {
    // O_NOFOLLOW refuses a symbolic link at path; O_NONBLOCK keeps a planted
    // FIFO from blocking the open (it is refused below).
    const int file = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (file < 0) return INVALID_HANDLE_VALUE;
    struct stat status {};
    const bool ours = fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
                      status.st_nlink == 1;
    if (!ours || fchmod(file, S_IRUSR | S_IWUSR) != 0 || ftruncate(file, 0) != 0) {
        close(file);
        return INVALID_HANDLE_VALUE;
    }
    const int flags = fcntl(file, F_GETFL);
    if (flags >= 0) fcntl(file, F_SETFL, flags & ~O_NONBLOCK);
    return file;
}

bool WriteFile(FileHandle file, const void* bytes, uint32_t size) {
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = write(file, next, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        size -= static_cast<uint32_t>(written);
    }
    return true;
}

bool CloseHandle(FileHandle file) { return file >= 0 && close(file) == 0; }

}  // namespace platform
