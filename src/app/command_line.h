#pragma once
#include <string>

// What the user asked for on the command line.
struct ProgramOptions {
    bool windowed = false;
    bool noIntro = false;
    bool showHelp = false;
    bool showVersion = false;
    std::string archivePath;  // empty: the archive built into the program
};

struct ParsedCommandLine {
    ProgramOptions options;
    std::string error;  // non-empty when the command line is not understood
};

ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

// The usage text of --help, also shown after a command-line error.
const char* usageText();
