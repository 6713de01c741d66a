#include "archive/video_clip_section.h"

#include <array>
#include <cstdio>

#include "archive/section_checks.h"
#include "archive/sections.h"
#include "platform/resources.h"
#include "platform/temp_files.h"
#include "render/device.h"
#include "video/video_clips.h"

using namespace platform;

namespace {

constexpr uint32_t kCopyBufferSize = 4096;

uint32_t clipCount;
std::array<FileHandle, kClipFileSlots> fileHandles = [] {
    std::array<FileHandle, kClipFileSlots> closed;
    closed.fill(INVALID_HANDLE_VALUE);
    return closed;
}();
uint8_t copyBuffer[kCopyBufferSize];

VideoClipTable LinkedClips() {
    VideoClipTable table{};
    for (uint32_t i = 0; i < kVideoClipTableEntries; ++i) {
        const ResourceHandle found = FindResource(static_cast<int>(i), kVideoClipResourceType);
        const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(found)));
        if (bytes != nullptr) table.clips[i] = VideoClip{bytes, SizeofResource(found)};
    }
    return table;
}

bool ClipFileOpen(uint32_t index) { return fileHandles[index] != INVALID_HANDLE_VALUE; }

}  // namespace

VideoClipTable& GetVideoClipTable() {
    static VideoClipTable table = LinkedClips();
    return table;
}

uint32_t VideoClipCount() { return clipCount; }

std::string TemporaryClipPath(uint32_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "QUORBEL%u.m1v", index);
    return runFolderFile(name);
}

bool WriteClipFile(uint32_t index) {
    if (index >= kVideoClipTableEntries) return true;
    const VideoClip& clip = GetVideoClipTable().clips[index];
    if (clip.start == nullptr) return true;

    const std::string tempPath = TemporaryClipPath(index);
    CloseClipFile(index);
    fileHandles[index] = CreateTemporaryFile(tempPath.c_str());
    // Only the file this call made and filled is played. When there is no
    // run folder for it, making it was refused (a link or another's file at
    // the name) or writing failed, whatever the name leads to is left alone;
    // none is reported, like a clip that does not play.
    if (!ClipFileOpen(index)) return true;
    DataCursor cursor{clip.size, 0, clip.start};
    bool written = true;
    while (written && RemainingBytes(cursor) > 0) {
        const uint32_t piece = ReadBytes(cursor, copyBuffer, kCopyBufferSize);
        written = WriteFile(fileHandles[index], copyBuffer, piece);
    }
    CloseClipFile(index);
    if (written) LoadVideoClip(tempPath.c_str(), index, device);
    return true;
}

void CloseClipFile(uint32_t index) {
    if (index >= kClipFileSlots || !ClipFileOpen(index)) return;
    CloseHandle(fileHandles[index]);
    fileHandles[index] = INVALID_HANDLE_VALUE;
}

bool LoadVideoClipSection(DataCursor& cursor) {
    clipCount = ReadCount(cursor);
    // Each clip listed has its size in the section.
    if (!CheckRecordsFit(cursor, clipCount, 4, "video clip", "clip count")) {
        clipCount = 0;
        return false;
    }
    for (uint32_t i = 0; i < clipCount; ++i) {
        uint32_t size = 0;
        ReadU32(cursor, size);
        SkipBytes(cursor, size);
        if (!WriteClipFile(i)) return false;
    }
    return true;
}

void ReleaseVideoSection() {
    ReleaseVideoClips();
    for (uint32_t i = 0; i < clipCount; ++i) CloseClipFile(i);
}
