#pragma once

namespace platform {

// Ends the process at once the way the runtime's abort does for the program:
// an abort message on standard error and exit code 3. No clean-up runs.
[[noreturn]] void abortProcess();

}  // namespace platform
