#pragma once
#include <cstdint>
#include <string>

// The environment and the files the clip writer uses, in the shape the
// program calls them: look up the temporary directory, create a file there,
// write it, close it; and the run's own folder that holds those files.
namespace platform {

using FileHandle = int;
constexpr FileHandle INVALID_HANDLE_VALUE = -1;

// The variable's value; empty when it is not set.
std::string GetEnvironmentVariableA(const char* name);

// The directory for temporary files when none of TMPDIR, TEMP and TMP names one.
constexpr const char* kFallbackTempDirectory = "/tmp";
constexpr char kPathSeparator = '/';

// Where the run's folder is made: the first of TMPDIR, TEMP and TMP that is
// set and not empty, as it is set, else the fallback directory.
std::string temporaryDirectory();

// The path of the file called name in the run's own folder. The first call
// makes the folder ("ostrel-" and six random characters in
// temporaryDirectory(), open to its owner only), so that two runs never share
// a file, and has it removed when the process ends through exit or
// abortProcess. Each name given is removed with the folder. Empty when the
// folder cannot be made, the path would be too long or the folder has been
// given kRunFolderFiles names already. Called from the main thread only.
std::string runFolderFile(const char* name);
constexpr int kRunFolderFiles = 32;

// Removes the run's temporary folder and the files in it; safe to call from a signal
// handler (unlink and rmdir on paths prepared beforehand) and more than once.
// Only the process that made the folder removes it (a forked child leaves it
// alone); a later runFolderFile makes a new one.
void removeRunFolder();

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
