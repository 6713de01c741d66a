#include "scene/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

Timeline globalTimeline{};  // zero is the state InitTimeline leaves

namespace {

// Loading adds entries one at a time and empties the table after each: only
// a table that UpdateTimeline filled is written again.
void clearChannels(Timeline& timeline) {
    if (!timeline.channelsFilled) return;
    std::fill(std::begin(timeline.channels), std::end(timeline.channels), TimelineChannel{0, nullptr});
    timeline.channelsFilled = false;
}

// A local time as the integer the clock shows: truncated toward zero and
// kept to 32 bits; values no integer can hold give 0.
uint32_t truncateTime(double local) {
    if (!(std::fabs(local) < 9.0e18)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(local));
}

}  // namespace

void InitTimeline(Timeline& timeline) {
    timeline.currentTime = 0;
    timeline.entryCount = 0;
    timeline.entries = nullptr;
    timeline.channelsFilled = true;  // whatever the table holds
    clearChannels(timeline);
}

void ClearTimeline(Timeline& timeline) {
    std::free(timeline.entries);
    timeline.entries = nullptr;
    timeline.entryCount = 0;
    clearChannels(timeline);
}

void AddTimelineEntry(Timeline& timeline, const TimelineEntry& entry) {
    const uint32_t count = timeline.entryCount + 1;
    auto* grown = static_cast<TimelineEntry*>(std::realloc(timeline.entries, count * sizeof(TimelineEntry)));
    if (grown == nullptr) std::abort();
    // The entries before it are sorted: it goes after every entry that starts
    // no later, as a stable sort of them all would put it, in linear time.
    TimelineEntry* const last = grown + count - 1;
    *last = entry;
    TimelineEntry* const place = std::upper_bound(
        grown, last, entry.start, [](uint32_t start, const TimelineEntry& other) { return start < other.start; });
    std::rotate(place, last, last + 1);
    timeline.entries = grown;
    timeline.entryCount = count;
    clearChannels(timeline);
}

void UpdateTimeline(Timeline& timeline, uint32_t time) {
    clearChannels(timeline);
    timeline.channelsFilled = true;
    timeline.currentTime = time;
    for (uint32_t i = 0; i < timeline.entryCount; ++i) {
        const TimelineEntry& entry = timeline.entries[i];
        if (!(time > entry.start) || entry.ignore != 0 || !IsValidChannel(entry.channelA, entry.channelB)) continue;
        timeline.channels[ChannelIndex(entry.channelA, entry.channelB)] = {entry.on, &entry};
    }
}

bool LookupChannel(const Timeline& timeline, uint32_t length, uint8_t channelA, uint8_t channelB,
                   uint32_t* localTime, float* rate) {
    if (!IsValidChannel(channelA, channelB)) return false;
    const TimelineChannel& slot = timeline.channels[ChannelIndex(channelA, channelB)];
    if (slot.active == 0) return false;
    const TimelineEntry& entry = *slot.entry;
    *rate = entry.rate;
    const double elapsed = static_cast<double>(timeline.currentTime - entry.start);
    uint32_t local = truncateTime(elapsed * entry.rate + static_cast<double>(entry.startOffset));
    if (length != 0) local %= length;
    *localTime = local;
    return true;
}
