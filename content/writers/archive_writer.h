#pragma once
#include <cstdint>
#include <vector>

#include "byte_writer.h"

// Builds archives in the engine's format: six sections back to back, each
// starting with its count, no header. Each section writer appends one section.
class ArchiveWriter {
public:
    // A section with a count of zero and nothing after it.
    void emptySection() { out_.u32(0); }

    ByteWriter& bytes() { return out_; }
    std::vector<uint8_t> take() { return out_.take(); }

private:
    ByteWriter out_;
};

// The smallest valid archive: six empty sections, 28 bytes (the track
// section holds two counts: tracks and global timeline entries).
std::vector<uint8_t> emptyArchive();
