#include "archive_spec.h"

std::vector<uint8_t> writeArchive(const ArchiveSpec& archive) {
    ByteWriter out;
    writeTextureSection(out, archive.textures);
    writeMaterialSection(out, archive.materials);
    writeModelSection(out, archive.models);
    writeSceneSection(out, archive.scenes);
    writeTrackSection(out, archive.tracks, archive.timeline);
    out.u32(0);  // video clips
    return out.take();
}
