#pragma once

#include <string>

namespace platform {

// The absolute path of the running program, or fallback when the system
// cannot tell it.
std::string programPath(const char* fallback);

// Ends the process at once the way the runtime's abort does for the program:
// an abort message on standard error and exit code 3. No clean-up runs but
// the removal of the run's temporary folder (removeRunFolder).
[[noreturn]] void abortProcess();

}  // namespace platform
