#pragma once
#include <cstdint>
#include <string>

// The environment and the files the clip writer uses, in the shape the
// program calls them: look up the temporary directory, create a file there,
// write it, close it.
namespace platform {

using FileHandle = int;
constexpr FileHandle INVALID_HANDLE_VALUE = -1;

// The variable's value; empty when it is not set.
std::string GetEnvironmentVariableA(const char* name);

// The directory for temporary files when neither TEMP nor TMP names one.
constexpr const char* kFallbackTempDirectory = "/tmp";
constexpr char kPathSeparator = '/';

// Creates the file at path for writing, or empties it when it is already
// there. Temporary directories are shared with other users, so a link at
// path is never followed, an existing entry is reused only when it is a
// regular file of this user with no other names, and the file is readable
// and writable by its owner only. INVALID_HANDLE_VALUE on any refusal.
FileHandle CreateTemporaryFile(const char* path);

// False when not all bytes were written.
bool WriteFile(FileHandle file, const void* bytes, uint32_t size);
bool CloseHandle(FileHandle file);

}  // namespace platform
