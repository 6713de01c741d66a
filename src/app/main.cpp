// ostrel: a real-time 3D presentation played in step with its tracker music.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = parseCommandLine(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "ostrel: %s\n%s", parsed.error.c_str(), usageText());
        return 2;
    }
    const ProgramOptions& options = parsed.options;
    if (options.showHelp) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("ostrel %s\n", OSTREL_VERSION);
        return 0;
    }

    static std::vector<uint8_t> archiveFile;
    if (!options.archivePath.empty()) {
        std::string error;
        if (!platform::readWholeFile(options.archivePath, &archiveFile, &error)) {
            std::fprintf(stderr, "ostrel: cannot read archive '%s': %s\n", options.archivePath.c_str(), error.c_str());
            return 1;
        }
        demoArchiveData = archiveFile.data();
        demoArchiveSize = static_cast<uint32_t>(archiveFile.size());
    }
    // Offline rendering shows nothing on the screen.
    const bool offline = options.screenshot || !options.capturePattern.empty();
    platform::displaySettings().windowed = options.windowed || offline;
    platform::displaySettings().offscreen = offline;
    return runProgram(options, platform::programPath(argv[0]));
}
