#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void abortProcess() {
    std::fputs("abnormal program termination\n", stderr);
    std::fflush(stderr);
    std::_Exit(3);
}

}  // namespace platform
