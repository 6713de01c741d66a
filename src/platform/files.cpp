#include "platform/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

bool readWholeFile(const std::string& path, std::vector<uint8_t>* contents, std::string* error) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        *error = std::strerror(errno);
        return false;
    }
    // A regular file is read into storage of its size in one go; what is
    // not (a pipe) or has grown meanwhile is read on in blocks.
    struct stat status {};
    const bool sized = fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode);
    if (sized && static_cast<uint64_t>(status.st_size) > UINT32_MAX) {
        *error = "File too large";
        return false;
    }
    contents->resize(sized ? static_cast<size_t>(status.st_size) : 0);
    if (!contents->empty()) contents->resize(std::fread(contents->data(), 1, contents->size(), file.get()));
    uint8_t buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) contents->insert(contents->end(), buffer, buffer + n);
    if (std::ferror(file.get())) {
        *error = std::strerror(errno);
        return false;
    }
    if (contents->size() > UINT32_MAX) {
        *error = "File too large";
        return false;
    }
    return true;
}

}  // namespace platform
