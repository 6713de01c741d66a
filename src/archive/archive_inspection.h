#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.h"

// Reading an archive for its authors: the section loaders run as the
// program runs them, with the position where each section ends, every
// message they show, the texture images that did not load, and the checks
// of the loaded tables that the loaders leave to the frame code. Unlike the
// program, it reads on past a refused section whose end is still known
// (sections.h), so that one archive shows every fault it can.

enum class SectionOutcome : uint8_t { kNotRead, kLoaded, kRefused };

struct ArchiveInspection {
    uint32_t size = 0;
    SectionOutcome sections[kArchiveSections] = {};
    uint32_t sectionEnds[kArchiveSections] = {};  // of the sections read
    std::vector<std::string> messages;  // shown by the loaders, in order
    std::vector<std::string> problems;  // everything that makes the archive invalid
    bool valid() const { return problems.empty(); }
    bool allLoaded() const {
        for (SectionOutcome outcome : sections)
            if (outcome != SectionOutcome::kLoaded) return false;
        return true;
    }
};

// Loads the archive into the program's tables (the graphics device must
// exist) and checks it. The tables stay loaded for the caller to look at.
ArchiveInspection InspectArchive(const uint8_t* archive, uint32_t size);

// Releases what InspectArchive loaded.
void ReleaseInspectedArchive();
