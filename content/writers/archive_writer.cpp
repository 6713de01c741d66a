#include "archive_writer.h"

std::vector<uint8_t> emptyArchive() {
    ArchiveWriter archive;
    for (int section = 0; section < 6; ++section) archive.emptySection();
    return archive.take();
}
