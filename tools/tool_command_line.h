#pragma once
#include <cstdio>
#include <string>

// What the tools print for --version and for a command line they do not
// understand, in the form the program uses: the reason alone on one line,
// then where the usage is, both on standard error; the exit code is 2.

inline int printToolVersion(const char* program) {
    std::printf("%s %s\n", program, OSTREL_VERSION);
    return 0;
}

inline int commandLineError(const char* program, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\ntry '%s --help'\n", program, reason.c_str(), program);
    return 2;
}
