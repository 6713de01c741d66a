// Builds our demo's data into the directory given as the only argument.
// Deterministic: the same sources give the same bytes.
#include <cstdio>
#include <string>

#include "archive_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrel-make-data OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string archivePath = dir + "/archive.bin";
    if (!writeFile(archivePath, emptyArchive())) {
        std::fprintf(stderr, "ostrel-make-data: cannot write %s\n", archivePath.c_str());
        return 1;
    }
    return 0;
}
