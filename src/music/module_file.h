#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Song;

// A module from a file, with the samples it carries as a tracker stores them
// (8 or 16 bit, delta-coded). Null when the file cannot be read or is not a
// module the player can play, with the reason in *error as one line for the
// user. Leaves the module callbacks registered, serving no bytes.
Song* LoadModuleFile(const std::string& path, std::string* error);
// The same for a module in memory; `name` stands for it in the reason.
Song* LoadModuleBytes(const std::vector<uint8_t>& bytes, const std::string& name, std::string* error);
