#include "platform/files.h"

#include <cerrno>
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
    contents->clear();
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
