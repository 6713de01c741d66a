#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Reads a whole file. On failure returns false and puts the system's reason
// ("No such file or directory") into *error.
bool readWholeFile(const std::string& path, std::vector<uint8_t>* contents, std::string* error);

}  // namespace platform
