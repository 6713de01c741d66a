#include "show_script.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "scene/track.h"
#include "show_scenes.h"

namespace {

constexpr uint32_t kSampleRate = 44100;
constexpr uint32_t kRowsPerPass = 256;  // four patterns of 64 rows
// The script repeats with the song for this many passes (about 7 minutes).
constexpr uint32_t kPasses = 16;
// Tracks switch on and off on channels (1, 1), (1, 2), ... of the global timeline.
constexpr uint8_t kTrackChannelA = 1;
// Curve tracks end on a long held key, so that their local time never wraps
// back to the start while they are on.
constexpr uint32_t kHoldMs = 60000;

uint32_t word(float value) { return std::bit_cast<uint32_t>(value); }

TrackItem item(uint32_t duration, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    return TrackItem{duration, {a, b, c, d}};
}

// Rows [from, to) of every pass of the song.
struct Span {
    uint32_t fromRow, toRow;
};

class ScriptWriter {
public:
    explicit ScriptWriter(const XmModule& song) : song_(song) {}

    void add(uint32_t layer, uint32_t type, std::vector<TrackItem> items, std::vector<Span> spans) {
        const auto channel = static_cast<uint8_t>(script_.tracks.size() + 1);
        script_.tracks.push_back({kTrackChannelA, channel, layer, type, std::move(items)});
        spans_.push_back(std::move(spans));
    }

    uint32_t ms(uint32_t fromRow, uint32_t toRow) const { return rowTimeMs(song_, toRow) - rowTimeMs(song_, fromRow); }

    // Every track on at the start of each of its spans and off at the end,
    // pass after pass; a span that ends where the next begins stays on.
    ShowScript finish() {
        for (size_t t = 0; t < spans_.size(); ++t) {
            std::vector<std::pair<uint32_t, uint32_t>> rows;
            for (uint32_t pass = 0; pass < kPasses; ++pass) {
                for (const Span& s : spans_[t]) rows.emplace_back(pass * kRowsPerPass + s.fromRow, pass * kRowsPerPass + s.toRow);
            }
            std::sort(rows.begin(), rows.end());
            const auto channel = script_.tracks[t].channelB;
            for (size_t i = 0; i < rows.size(); ++i) {
                if (i == 0 || rows[i - 1].second != rows[i].first)
                    script_.timeline.push_back(timelineEntry(rowTimeMs(song_, rows[i].first), kTrackChannelA, channel));
                if (i + 1 == rows.size() || rows[i + 1].first != rows[i].second)
                    script_.timeline.push_back(
                        timelineEntry(rowTimeMs(song_, rows[i].second), kTrackChannelA, channel, false));
            }
        }
        return std::move(script_);
    }

private:
    const XmModule& song_;
    ShowScript script_;
    std::vector<std::vector<Span>> spans_;
};

// The layer fades from one opacity of colour (0xRRGGBB) to another over
// durationMs, then holds.
std::vector<TrackItem> fade(uint32_t colour, float from, float to, uint32_t durationMs) {
    return {item(durationMs, colour, word(from)), item(kHoldMs, colour, word(to)), item(0, colour, word(to))};
}

std::vector<TrackItem> showScene(uint32_t scene, uint32_t camera) { return {item(0, scene, scene, camera)}; }

}  // namespace

uint32_t rowTimeMs(const XmModule& song, uint32_t row) {
    // The player's tick is 2.5 / bpm seconds, truncated to whole samples.
    const uint64_t samplesPerTick = kSampleRate * 5 / (2 * static_cast<uint64_t>(song.bpm));
    return static_cast<uint32_t>(row * song.speed * samplesPerTick * 1000 / kSampleRate);
}

ShowScript showScript(const XmModule& song) {
    ScriptWriter w(song);
    constexpr uint32_t kBlack = 0x000000;
    // Layer 0, section by section.
    w.add(0, kSceneTrack, showScene(kSceneHall, 0), {{0, 64}});
    w.add(0, kFadeTrack, fade(kBlack, 1, 0, w.ms(0, 8)), {{0, 8}});
    w.add(0, kShadowTrack, {item(0)}, {{32, 64}, {128, 192}});
    w.add(0, kSceneTrack, showScene(kSceneGlowRoom, 0), {{64, 128}});
    // The glow swells and sinks once a beat.
    const uint32_t beat = w.ms(0, 4);
    w.add(0, kGlowTrack, {item(beat / 2, word(0.35f)), item(beat - beat / 2, word(0.15f)), item(0, word(0.35f))},
          {{64, 128}});
    // Echoes grow to 3 pixels a step over 16 rows and die away over 16.
    w.add(0, kStreakTrack,
          {item(w.ms(96, 112), word(0)), item(w.ms(112, 128), word(3)), item(kHoldMs, word(0)), item(0, word(0))},
          {{96, 128}});
    w.add(0, kSceneTrack, showScene(kSceneHall, 1), {{128, 192}});
    constexpr int32_t kWarps[4] = {3, 12, 9, 6};
    for (uint32_t i = 0; i < 4; ++i) {
        w.add(0, kWarpTrack, {item(0, static_cast<uint32_t>(kWarps[i]), word(1), word(1))},
              {{128 + 16 * i, 144 + 16 * i}});
    }
    w.add(0, kSceneTrack, showScene(kSceneHall, 2), {{192, 256}});
    w.add(0, kAccumulationTrack, {item(0, word(1))}, {{192, 256}});
    // Layer 1: the floaters in the right half, over layer 0 where they are.
    w.add(1, kSceneTrack, showScene(kSceneFloaters, 0), {{192, 256}});
    w.add(1, kViewportTrack, {item(0, 512, 0, 512, 768)}, {{192, 256}});
    // Layer 4 shows nothing; its fade covers the whole screen.
    w.add(4, kFadeTrack, fade(kBlack, 0, 1, w.ms(240, 256)), {{240, 256}});
    return w.finish();
}
