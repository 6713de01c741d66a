#include "app/command_line.h"

#include <cstring>

const char* usageText() {
    return "usage: ostrel [options]\n"
           "Plays the presentation: boot intro, full screen 1024x768, music. Escape ends it.\n"
           "\n"
           "  --windowed         in a resizable window instead of full screen\n"
           "  --no-intro         skip the console boot intro\n"
           "  --archive FILE     play an archive file instead of the built-in one\n"
           "  --help             show this text\n"
           "  --version          show the version\n";
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
    ParsedCommandLine parsed;
    ProgramOptions& options = parsed.options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--windowed") == 0) {
            options.windowed = true;
        } else if (std::strcmp(arg, "--no-intro") == 0) {
            options.noIntro = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.showHelp = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.showVersion = true;
        } else if (std::strcmp(arg, "--archive") == 0) {
            if (i + 1 >= argc) {
                parsed.error = "--archive needs a file name";
                return parsed;
            }
            options.archivePath = argv[++i];
        } else {
            parsed.error = std::string("unknown option '") + arg + "'";
            return parsed;
        }
    }
    return parsed;
}
