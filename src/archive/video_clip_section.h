#pragma once
#include <cstdint>
#include <string>

#include "archive/data_cursor.h"

// The program's own clips: MPEG-1 video elementary streams (sequence header
// first, sequence end code last), linked in under type "VIDEOCLIP" with the
// clip index as id. An entry without bytes has no clip.
constexpr uint32_t kVideoClipTableEntries = 21;
constexpr const char* kVideoClipResourceType = "VIDEOCLIP";

struct VideoClip {
    const uint8_t* start;
    uint32_t size;
};
struct VideoClipTable {
    VideoClip clips[kVideoClipTableEntries];
};
// Filled from the linked-in clips on first use.
VideoClipTable& GetVideoClipTable();

// Clip indexes with a file handle of their own.
constexpr uint32_t kClipFileSlots = 128;

// The video clip section: a count, then per clip a size and a placeholder
// block of that size. Each listed clip that the table has is written to its
// temporary file and handed to video playback; other indexes are skipped.
// A count of more clips than there are bytes left for their sizes is
// rejected (shown to the user), with no clip written.
bool LoadVideoClipSection(DataCursor& cursor);
// Always true. A clip whose file cannot be made or written is not handed to
// video playback, so nothing but the bytes written here is ever played.
bool WriteClipFile(uint32_t index);
// Closes the clip's file if it is still open; each file is closed once.
void CloseClipFile(uint32_t index);
// The clip count of the section last loaded.
uint32_t VideoClipCount();

// Where clip index goes: "QUORBEL<index>.m1v" in the run's own temporary
// folder (platform::runFolderFile), removed when the program ends; empty when
// there is no such place.
std::string TemporaryClipPath(uint32_t index);
