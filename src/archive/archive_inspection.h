#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reading an archive for its authors: the section loaders run as the
// program runs them, with the position where each section ends, every
// message they show, the texture images that did not load, and the checks
// of the loaded tables that the loaders leave to the frame code.

constexpr int kArchiveSections = 6;
extern const char* const kArchiveSectionNames[kArchiveSections];

struct ArchiveInspection {
    uint32_t size = 0;
    int sectionsRead = 0;  // sections whose loader succeeded
    uint32_t sectionEnds[kArchiveSections] = {};
    std::vector<std::string> messages;  // shown by the loaders, in order
    std::vector<std::string> problems;  // everything that makes the archive invalid
    bool valid() const { return problems.empty(); }
};

// Loads the archive into the program's tables (the graphics device must
// exist) and checks it. The tables stay loaded for the caller to look at.
ArchiveInspection InspectArchive(const uint8_t* archive, uint32_t size);

// Releases what InspectArchive loaded.
void ReleaseInspectedArchive();
