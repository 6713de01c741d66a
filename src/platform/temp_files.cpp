#include "platform/temp_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr const char* kRunFolderTemplate = "ostrel-XXXXXX";

// The run folder's paths are written before the flag or count that publishes
// them and are not changed while published, so that removeRunFolder, from a
// signal handler too, reads only whole paths and needs no allocation.
char runFolder[PATH_MAX];
char runFolderFiles[kRunFolderFiles][PATH_MAX];
std::atomic<int> runFolderFileCount{0};
std::atomic<bool> runFolderMade{false};
std::atomic<pid_t> runFolderOwner{0};
// A signal handler may read only atomics that need no lock.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<pid_t>::is_always_lock_free);

std::string joinPath(const std::string& directory, const char* name) {
    if (!directory.empty() && directory.back() == kPathSeparator) return directory + name;
    return directory + kPathSeparator + name;
}

// False when path does not fit.
bool copyPath(char (&to)[PATH_MAX], const std::string& path) {
    if (path.size() >= sizeof to) return false;
    std::memcpy(to, path.c_str(), path.size() + 1);
    return true;
}

bool makeRunFolder() {
    if (!copyPath(runFolder, joinPath(temporaryDirectory(), kRunFolderTemplate))) return false;
    if (mkdtemp(runFolder) == nullptr) return false;
    runFolderOwner = getpid();
    runFolderMade = true;
    static const bool removedAtExit = std::atexit(removeRunFolder) == 0;
    static_cast<void>(removedAtExit);
    return true;
}

}  // namespace

std::string GetEnvironmentVariableA(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string temporaryDirectory() {
    for (const char* variable : {"TMPDIR", "TEMP", "TMP"}) {
        std::string directory = GetEnvironmentVariableA(variable);
        if (!directory.empty()) return directory;
    }
    return kFallbackTempDirectory;
}

std::string runFolderFile(const char* name) {
    if (!runFolderMade && !makeRunFolder()) return {};
    const std::string path = joinPath(runFolder, name);
    const int count = runFolderFileCount;
    for (int i = 0; i < count; ++i) {
        if (path == runFolderFiles[i]) return path;
    }
    if (count == kRunFolderFiles || !copyPath(runFolderFiles[count], path)) return {};
    runFolderFileCount = count + 1;
    return path;
}

void removeRunFolder() {
    if (!runFolderMade || runFolderOwner != getpid()) return;
    // A signal handler may have interrupted code that reads errno next.
    const int savedErrno = errno;
    for (int i = runFolderFileCount; i-- > 0;) unlink(runFolderFiles[i]);
    rmdir(runFolder);
    runFolderFileCount = 0;
    runFolderMade = false;
    errno = savedErrno;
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
