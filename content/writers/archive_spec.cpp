/*
 * Writes an archive description as one byte block. No section's position is recorded, so the order
 * of the calls is itself part of the format.
 */
#include "archive_spec.h"

std::vector<uint8_t> writeArchive(const ArchiveSpec& archive) {
    ByteWriter out;
    writeTextureSection(out, archive.textures);
    writeMaterialSection(out, archive.materials);
    writeModelSection(out, archive.models);
    writeSceneSection(out, archive.scenes);
    writeTrackSection(out, archive.tracks, archive.timeline);
    out.u32(static_cast<uint32_t>(archive.videoClipPlaceholders.size()));
    for (uint32_t size : archive.videoClipPlaceholders) {
        out.u32(size);
        for (uint32_t i = 0; i < size; ++i) out.u8(0);
    }
    return out.take();
}
