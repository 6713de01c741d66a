#pragma once
#include <cstdint>

// Timed switches of channels. A channel is a pair (A, B) of bytes; each entry
// switches its channel on (with a local clock) or off from its start time on.
// Every scene has a timeline for the controllers of its models; the global
// timeline switches the tracks.

// One entry, also the 20-byte record of the scene and track sections.
struct TimelineEntry {
    uint32_t start;        // ms from which the entry applies
    uint32_t startOffset;  // local time at start
    uint8_t on;            // zero: the channel is switched off from start on
    uint8_t unused[3];
    float rate;            // local ms per ms
    uint8_t channelA;
    uint8_t channelB;
    uint8_t ignore;        // marker entries take no part in lookups
    uint8_t unused2;
};
static_assert(sizeof(TimelineEntry) == 20);

// Pairs index the channel table by A x 255 + B; valid pairs stay below 8160
// (A from 0 to 31, B from 0 to 254).
constexpr uint32_t kTimelineChannels = 8160;
inline uint32_t ChannelIndex(uint8_t a, uint8_t b) { return a * 255u + b; }
inline bool IsValidChannel(uint8_t a, uint8_t b) { return ChannelIndex(a, b) < kTimelineChannels; }

struct TimelineChannel {
    uint8_t active;
    const TimelineEntry* entry;
};

struct Timeline {
    uint32_t currentTime;  // of the last UpdateTimeline
    uint32_t entryCount;
    TimelineEntry* entries;  // heap, sorted by start
    TimelineChannel channels[kTimelineChannels];
    // UpdateTimeline has filled the channel table since it was last emptied;
    // while clear, the table is all inactive and emptying it costs nothing.
    bool channelsFilled;
};

// No entries; the channel table is all inactive.
void InitTimeline(Timeline& timeline);
// Frees the entries; no entries are left.
void ClearTimeline(Timeline& timeline);
// Appends the entry and sorts all entries by start, ascending as unsigned
// numbers. The channel table refers to entries by address, so it is emptied
// until the next UpdateTimeline.
void AddTimelineEntry(Timeline& timeline, const TimelineEntry& entry);
// The channel table for the time: each channel holds the last entry, in
// start order, that started strictly before the time and is no marker.
// Entries naming a pair outside the table are passed over.
void UpdateTimeline(Timeline& timeline, uint32_t time);
// Whether the channel is on at the time of the last update; then its local
// time (wrapped to 0 .. length - 1 when length is not 0) and its rate.
bool LookupChannel(const Timeline& timeline, uint32_t length, uint8_t channelA, uint8_t channelB,
                   uint32_t* localTime, float* rate);

// The timeline of the tracks, filled by the track section.
extern Timeline globalTimeline;
