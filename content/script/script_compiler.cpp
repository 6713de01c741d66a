/*
 * Compiles a show script into tracks and a timeline of on and off switches, timed by the song's
 * clock. Compiler reads the text one statement at a time: "track" opens a track, "key" adds to the
 * open one and "at" records switches, while songRow() and trackTime() turn written times into rows
 * and milliseconds. finish() then does what needs the whole script: it turns keys into items,
 * repeats the switches for further passes, sorts the timeline and hands out channels. Errors are
 * gathered rather than stopping the work, so one run can report several, and a result with errors
 * may hold an incomplete script.
 */
#include "script_compiler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <optional>

#include "line_reader.h"
#include "scene/track.h"
#include "text_number.h"

namespace {

// A track that does not loop holds its last key this long (longer than any
// song), so its local time never wraps back to the first key while it is on.
constexpr uint32_t kHoldMs = 600000;
// The show written once per time through the song, at most this often: over
// an hour of a song of a few minutes.
constexpr uint32_t kMostPasses = 20;

// keyValues decides more than the word count of a key: only a kind with keys accepts "loop", and
// only such a kind has its items rebuilt in buildItems().
struct TrackKind {
    const char* name;
    TrackType type;
    int keyValues;  // numbers after the time of each key; 0: the track has no keys
};

constexpr TrackKind kKinds[] = {
    {"scene", kSceneTrack, 0},    {"viewport", kViewportTrack, 0},
    {"shadows", kShadowTrack, 0}, {"streak", kStreakTrack, 1},
    {"accumulation", kAccumulationTrack, 1}, {"fade", kFadeTrack, 2},
    {"warp", kWarpTrack, 2},      {"glow", kGlowTrack, 1},
    {"video", kVideoTrack, 0},
};

const TrackKind* kindNamed(const std::string& name) {
    for (const TrackKind& kind : kKinds)
        if (name == kind.name) return &kind;
    return nullptr;
}

// Items hold 32-bit words, so a float travels as its bit pattern: 1.0 is stored as 0x3F800000, not
// as 1.
uint32_t word(float value) { return std::bit_cast<uint32_t>(value); }

// Takes digits only, so signs, spaces and fractions are refused. Nine digits at most means the
// largest value, 999999999, fits 32 bits and std::stoul cannot throw.
std::optional<uint32_t> whole(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<uint32_t>(std::stoul(text));
}

// ms keeps its fraction until buildItems() rounds it. The values are ready-made item words: float
// bits, except that a fade's first value is its colour as a plain integer. A kind with one amount
// leaves the second at 0.
struct Key {
    double ms;
    uint32_t values[2];
};

// everOn and on follow the switches as they are read. Once reading is done, on tells whether the
// track is left on at the end of a pass, which repeatPasses() relies on. The line is kept for
// errors that only show up in finish().
struct ScriptTrack {
    std::string name;
    int line = 0;
    const TrackKind* kind = nullptr;
    TrackSpec spec;
    bool loop = false;
    std::vector<Key> keys;
    bool everOn = false;
    bool on = false;
};

class Compiler {
public:
    // The clock and the names are held by reference, so both must outlive the compiler.
    Compiler(const std::string& text, const std::string& fileName, const SongClock& clock, const ScriptNames& names)
        : lines_(text, fileName, CommentStart::anyHash), clock_(clock), names_(names) {}

    ScriptCompilation run() {
        // Without a usable clock no time can be resolved, so the clock's error is reported alone
        // and no statement is read.
        if (!clock_.valid()) {
            lines_.textError(clock_.error());
        } else {
            while (lines_.next()) statement(lines_.words());
            finish();
        }
        // Taken after finish(), which adds errors of its own.
        result_.errors = lines_.takeErrors();
        return std::move(result_);
    }

private:
    void fail(int line, const std::string& message) { lines_.error(line, message); }
    void fail(const std::string& message) { lines_.error(message); }

    // Reads w[0] unchecked, so it must be given at least one word.
    void statement(const std::vector<std::string>& w) {
        if (w[0] == "rows-per-beat" || w[0] == "beats-per-bar") {
            const std::optional<uint32_t> n = w.size() == 2 ? whole(w[1]) : std::nullopt;
            if (!n || *n == 0) return fail(w[0] + " takes one whole number above 0");
            // Times are converted as they are read. A later change would leave the earlier ones
            // counted in the old beats and bars.
            if (timesUsed_) return fail(w[0] + " must come before the first time");
            (w[0] == "rows-per-beat" ? rowsPerBeat_ : beatsPerBar_) = *n;
        } else if (w[0] == "passes") {
            const std::optional<uint32_t> n = w.size() == 2 ? whole(w[1]) : std::nullopt;
            if (!n || *n == 0 || *n > kMostPasses)
                return fail("passes takes one whole number from 1 to " + std::to_string(kMostPasses));
            // Used only in finish(), so the statement may stand anywhere, and the last one written
            // counts. Its line is kept because the song's fitness for repeating is checked only
            // then.
            passes_ = *n;
            passesLine_ = lines_.lineNumber();
        } else if (w[0] == "track") {
            track(w);
        } else if (w[0] == "key") {
            key(w);
        } else if (w[0] == "at") {
            at(w);
        } else {
            fail("unknown statement '" + w[0] + "' (rows-per-beat, beats-per-bar, passes, track, key or at)");
        }
    }

    // ORDER.ROW (order position and row, from 0, as a tracker shows them),
    // BAR:BEAT (from 1, as musicians count) or "end" (where the song ends).
    std::optional<uint32_t> songRow(const std::string& text) {
        // Set even for "end" and for times that turn out malformed, so any attempt at a time
        // closes the beat and bar settings.
        timesUsed_ = true;
        // The row count is one past the last row, a position that order.row refuses but bar:beat
        // can also reach.
        if (text == "end") return clock_.rowCount();
        const size_t colon = text.find(':'), dot = text.find('.');
        if (colon != std::string::npos) {
            const std::optional<uint32_t> bar = whole(text.substr(0, colon)), beat = whole(text.substr(colon + 1));
            if (!bar || !beat || *bar == 0 || *beat == 0 || *beat > beatsPerBar_) {
                fail("'" + text + "' is no bar:beat (bars from 1, beats from 1 to " + std::to_string(beatsPerBar_) + ")");
                return std::nullopt;
            }
            // With 4 beats and 4 rows, 3:2 is ((3 - 1) * 4 + 2 - 1) * 4 = row 36. The sum is done
            // in 64 bits because a nine-digit bar times 16 rows would wrap in 32 bits and could
            // pass the check below as a small row.
            const uint64_t row = ((static_cast<uint64_t>(*bar) - 1) * beatsPerBar_ + *beat - 1) * rowsPerBeat_;
            if (row > clock_.rowCount()) {
                fail("bar:beat " + text + " lies after the end of the song");
                return std::nullopt;
            }
            return static_cast<uint32_t>(row);
        }
        if (dot != std::string::npos) {
            const std::optional<uint32_t> order = whole(text.substr(0, dot)), row = whole(text.substr(dot + 1));
            if (!order || !row) {
                fail("'" + text + "' is no order.row");
                return std::nullopt;
            }
            // The gap between two orders' first rows is the length of the first. If order 2 starts
            // at row 128 and order 3 at 192, then 2.10 is row 138 and 2.64 is refused.
            const uint32_t first = clock_.firstRowOf(*order), next = clock_.firstRowOf(*order + 1);
            if (first == clock_.rowCount() || *row >= next - first) {
                fail("the song has no order " + std::to_string(*order) + " row " + std::to_string(*row));
                return std::nullopt;
            }
            return first + *row;
        }
        fail("'" + text + "' is no time (order.row, bar:beat or end)");
        return std::nullopt;
    }

    // A time from a track's start: 0, or a number with its unit (rows, beats,
    // bars, ms), in ms at the song's first tempo.
    std::optional<double> trackTime(const std::string& text) {
        timesUsed_ = true;
        // Only a bare "0" may go without a unit; any other number without one falls through to the
        // error at the end.
        if (text == "0") return 0.0;
        static const std::pair<const char*, int> kUnits[] = {{"rows", 0}, {"row", 0},  {"beats", 1},
                                                             {"beat", 1}, {"bars", 2}, {"bar", 2}, {"ms", 3}};
        for (const auto& [unit, kind] : kUnits) {
            const std::string suffix = unit;
            // The text must be longer than the unit, so "rows" alone, with no number before it,
            // does not match.
            if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::optional<double> n = parseNumber(text.substr(0, text.size() - suffix.size()));
            // Leaves the loop for the shared error below.
            if (!n || *n < 0) break;
            if (kind == 3) return *n;
            const double rows = *n * (kind == 0 ? 1 : kind == 1 ? rowsPerBeat_ : rowsPerBeat_ * beatsPerBar_);
            // The start of row 1 is the length of the first row: 5292 samples make 120 ms. At 4
            // rows and 4 beats, "1.5bars" is then 24 rows, or 2880 ms. A song without rows has no
            // row 1 to ask for.
            const double rowMs = clock_.rowCount() == 0 ? 0 : static_cast<double>(clock_.rowStartSample(1)) * 1000 / 44100;
            return rows * rowMs;
        }
        fail("'" + text + "' is no time from the track's start (0, or a number with rows, beats, bars or ms)");
        return std::nullopt;
    }

    void track(const std::vector<std::string>& w) {
        // Cleared before any check, so that keys below a rejected track are reported instead of
        // landing on the track before it.
        current_ = nullptr;
        if (w.size() < 5 || w[3] != "layer")
            return fail("a track is written: track NAME TYPE layer LAYER [settings]");
        if (byName_.count(w[1])) return fail("track '" + w[1] + "' is already written on line " +
                                                std::to_string(tracks_[byName_[w[1]]].line));
        const TrackKind* kind = kindNamed(w[2]);
        if (kind == nullptr)
            return fail("unknown track type '" + w[2] +
                        "' (scene, viewport, shadows, streak, accumulation, fade, warp, glow, video)");
        const std::optional<uint32_t> layer = whole(w[4]);
        if (!layer || *layer >= kTrackLayers)
            return fail("layer '" + w[4] + "' is not one of 0 to " + std::to_string(kTrackLayers - 1));
        ScriptTrack t;
        t.name = w[1];
        t.line = lines_.lineNumber();
        t.kind = kind;
        t.spec.layer = *layer;
        t.spec.type = kind->type;
        std::vector<std::string> settings(w.begin() + 5, w.end());
        // "loop" counts only as the last word and only for kinds with keys. For the others it
        // stays among the settings, so a scene called "loop" can still be shown.
        if (kind->keyValues > 0 && !settings.empty() && settings.back() == "loop") {
            t.loop = true;
            settings.pop_back();
        }
        TrackItem first{0, {0, 0, 0, 0}};
        if (!trackSettings(*kind, settings, first.values)) return;
        // For a kind without keys this item is final. For the others buildItems() replaces it,
        // after taking a warp's function from it.
        t.spec.items.push_back(first);
        // The index is taken before the push, when the size is still the new track's position.
        byName_[t.name] = tracks_.size();
        tracks_.push_back(std::move(t));
        current_ = &tracks_.back();
    }

    // The settings after the layer, into item 0's words.
    bool trackSettings(const TrackKind& kind, const std::vector<std::string>& s, uint32_t* v) {
        switch (kind.type) {
            case kSceneTrack: return sceneSettings(s, v);
            case kViewportTrack: {
                // A wrong count of words skips the loop and a bad number leaves it, so both end in
                // the same message.
                for (size_t i = 0; i < 4 && s.size() == 4; ++i) {
                    const std::optional<uint32_t> n = whole(s[i]);
                    if (!n) break;
                    v[i] = *n;
                    if (i == 3) return true;
                }
                fail("a viewport track is written: ... viewport layer LAYER X Y WIDTH HEIGHT");
                return false;
            }
            case kWarpTrack: {
                const std::optional<uint32_t> function = s.size() == 1 ? whole(s[0]) : std::nullopt;
                if (!function || *function > 12) {
                    fail("a warp track names its function, 0 to 12: ... warp layer LAYER FUNCTION");
                    return false;
                }
                v[0] = *function;
                return true;
            }
            case kVideoTrack: {
                const std::optional<uint32_t> clip = s.size() == 1 ? whole(s[0]) : std::nullopt;
                if (!clip || *clip >= names_.clips) {
                    fail("a video track names one of the archive's " + std::to_string(names_.clips) + " clips");
                    return false;
                }
                v[0] = *clip;
                return true;
            }
            default:
                if (s.empty()) return true;
                fail(std::string("a ") + kind.name + " track has no settings after its layer" +
                     (kind.keyValues > 0 ? " but 'loop'" : ""));
                return false;
        }
    }

    // Returns the scene's position in the list of names, which is what the item stores; the first
    // match wins.
    std::optional<uint32_t> sceneNamed(const std::string& name) {
        for (size_t i = 0; i < names_.scenes.size(); ++i)
            if (names_.scenes[i].name == name) return static_cast<uint32_t>(i);
        fail("unknown scene '" + name + "'");
        return std::nullopt;
    }

    // SCENE [camera [OTHER:]NUMBER]: the scene shown and the camera looked
    // through, by default the scene's own camera 0.
    bool sceneSettings(const std::vector<std::string>& s, uint32_t* v) {
        // "hall" looks through hall's camera 0, "hall camera 2" through its camera 2, and "hall
        // camera attic:1" shows hall through camera 1 of attic.
        if (s.size() != 1 && !(s.size() == 3 && s[1] == "camera")) {
            fail("a scene track is written: ... scene layer LAYER SCENE [camera [SCENE:]NUMBER]");
            return false;
        }
        const std::optional<uint32_t> scene = sceneNamed(s[0]);
        if (!scene) return false;
        uint32_t cameraScene = *scene;
        std::string cameraText = s.size() == 3 ? s[2] : "0";
        const size_t colon = cameraText.find(':');
        if (colon != std::string::npos) {
            const std::optional<uint32_t> other = sceneNamed(cameraText.substr(0, colon));
            if (!other) return false;
            cameraScene = *other;
            cameraText = cameraText.substr(colon + 1);
        }
        const std::optional<uint32_t> camera = whole(cameraText);
        // Checked against the scene that owns the camera, not the one shown. A scene with no
        // cameras therefore fails even with the default of 0.
        const uint32_t cameras = names_.scenes[cameraScene].cameras;
        if (!camera || *camera >= cameras) {
            fail("scene '" + names_.scenes[cameraScene].name + "' has " + std::to_string(cameras) +
                 " cameras, numbered from 0; no camera '" + cameraText + "'");
            return false;
        }
        v[0] = *scene;
        v[1] = cameraScene;
        v[2] = *camera;
        return true;
    }

    void key(const std::vector<std::string>& w) {
        if (current_ == nullptr) return fail("a key belongs to the track written above it");
        const TrackKind& kind = *current_->kind;
        if (kind.keyValues == 0) return fail(std::string("a ") + kind.name + " track has no keys");
        if (w.size() != 2 + static_cast<size_t>(kind.keyValues))
            return fail(std::string("a key of a ") + kind.name + " track is written: key TIME " +
                        (kind.type == kFadeTrack   ? "COLOUR OPACITY"
                         : kind.type == kWarpTrack ? "SPEED AMOUNT"
                                                   : "AMOUNT"));
        const std::optional<double> ms = trackTime(w[1]);
        if (!ms) return;
        // The first key must be at exactly 0 and each later one strictly after the one before it,
        // which keeps the differences taken in buildItems() from going negative.
        if (current_->keys.empty() ? *ms != 0 : *ms <= current_->keys.back().ms)
            return fail(current_->keys.empty() ? "a track's first key is at 0" : "keys go forward in time");
        Key k{*ms, {0, 0}};
        size_t valueAt = 2;
        if (kind.type == kFadeTrack) {
            const std::string& colour = w[2];
            if (colour.size() != 6 || colour.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return fail("'" + w[2] + "' is no colour (RRGGBB, six hex digits)");
            // The digits are read as one number, so FF8000 becomes 0xFF8000, with red in the
            // highest of the three bytes.
            k.values[0] = static_cast<uint32_t>(std::stoul(colour, nullptr, 16));
            valueAt = 3;
        }
        for (size_t i = valueAt; i < w.size(); ++i) {
            const std::optional<double> value = parseNumber(w[i]);
            if (!value) return fail("'" + w[i] + "' is no number");
            // A fade's opacity goes to the second word, after the colour. Otherwise the words fill
            // in order, so a warp's speed comes first and its amount second.
            k.values[kind.type == kFadeTrack ? 1 : i - valueAt] = word(static_cast<float>(*value));
        }
        // Stored only once every value has parsed, so a faulty line leaves no half-filled key
        // behind.
        current_->keys.push_back(k);
    }

    void at(const std::vector<std::string>& w) {
        // A key written after a switch belongs to no track and is reported.
        current_ = nullptr;
        if (w.size() < 4 || (w[2] != "on" && w[2] != "off"))
            return fail("a switch is written: at TIME on|off NAME ... [on|off NAME ...]");
        const std::optional<uint32_t> row = songRow(w[1]);
        if (!row) return;
        const uint32_t ms = clock_.rowStartMs(*row);
        // Two switches may share a time, but none may go back. As timeline entries follow the
        // order of the text, the first pass comes out already sorted.
        if (ms < lastAtMs_) return fail("'at " + w[1] + "' lies before the switch written above it");
        lastAtMs_ = ms;
        bool on = true;
        std::vector<std::string> seen;
        for (size_t i = 2; i < w.size(); ++i) {
            // The word holds for every name after it until the next one: "on a b off c" switches a
            // and b on and c off. A track that is itself named "on" or "off" can therefore never
            // be switched.
            if (w[i] == "on" || w[i] == "off") {
                on = w[i] == "on";
                continue;
            }
            auto found = byName_.find(w[i]);
            if (found == byName_.end()) {
                fail("unknown track '" + w[i] + "'");
                continue;
            }
            // Tested before the track's state, so that "on a off a" is reported as a double switch
            // rather than accepted. The list covers this statement only.
            if (std::find(seen.begin(), seen.end(), w[i]) != seen.end()) {
                fail("track '" + w[i] + "' is switched twice at one time");
                continue;
            }
            seen.push_back(w[i]);
            ScriptTrack& t = tracks_[found->second];
            // Only real changes pass, so each track's entries in the first pass alternate,
            // beginning with on.
            if (t.on == on) {
                fail("track '" + t.name + "' is " + (on ? "already on" : "not on"));
                continue;
            }
            t.on = on;
            t.everOn = true;
            const size_t index = found->second;
            result_.script.timeline.push_back(
                timelineEntry(ms, channelA(index), channelB(index), on));
            // Grows in step with the timeline: entry e was written at row switchRows_[e], which
            // repeatPasses() needs to find its time in later passes.
            switchRows_.push_back(*row);
        }
    }

    // The switches written play on each time through the song. Where a pass
    // begins, the tracks still on from the pass before go off (unless the
    // pass switches them on at once, which restarts them), so that every
    // pass starts from what the first starts from.
    void repeatPasses() {
        if (passes_ == 1) return;
        if (!clock_.repeatsAlike())
            return fail(passesLine_, "the song does not repeat alike (it restarts past order 0, or ends at another "
                                     "speed or tempo than it starts at), so its passes cannot be cut alike");
        std::vector<TimelineEntry>& timeline = result_.script.timeline;
        // Fixed before the timeline grows, so that only the switches written are copied and not
        // the copies themselves.
        const size_t written = timeline.size();
        // Marks tracks switched on at row 0. Their own entry restarts them in each pass, so they
        // need no off before it.
        std::vector<bool> onAtFirstRow(tracks_.size(), false);
        for (size_t e = 0; e < written; ++e)
            if (switchRows_[e] == 0 && timeline[e].on) onAtFirstRow[channelIndex(timeline[e])] = true;
        for (uint32_t pass = 1; pass < passes_; ++pass) {
            const uint32_t passStartMs = clock_.rowStartMs(0, pass);
            // Every pass plays the same switches, so the state left after reading the script is
            // the state at the end of each pass. With 3 passes, 10 switches and one track to turn
            // off, the timeline ends up with 10 + 2 * (1 + 10) = 32 entries.
            for (size_t i = 0; i < tracks_.size(); ++i)
                if (tracks_[i].on && !onAtFirstRow[i])
                    timeline.push_back(timelineEntry(passStartMs, channelA(i), channelB(i), false));
            for (size_t e = 0; e < written; ++e) {
                TimelineEntry copy = timeline[e];
                copy.start = clock_.rowStartMs(switchRows_[e], pass);
                timeline.push_back(copy);
            }
        }
    }

    // The track's index is split in base 254 and shifted by one, so neither number is 0: track 0
    // gets 1 and 1, track 253 gets 1 and 254, track 254 gets 2 and 1. channelIndex() undoes this
    // and must change along with the pair.
    static uint8_t channelA(size_t track) { return static_cast<uint8_t>(1 + track / 254); }
    static uint8_t channelB(size_t track) { return static_cast<uint8_t>(1 + track % 254); }
    static size_t channelIndex(const TimelineEntry& e) { return (e.channelA - 1) * 254 + (e.channelB - 1); }

    // Key times become the durations of the items: each key from the one
    // before it, rounded as whole ms from the track's start.
    void buildItems(ScriptTrack& t) {
        if (t.kind->keyValues == 0) return;
        if (t.keys.empty()) return fail(t.line, std::string("a ") + t.kind->name + " track needs at least one key");
        // Saved before the settings item is cleared; only warp tracks use it.
        const uint32_t function = t.spec.items[0].values[0];
        t.spec.items.clear();
        for (size_t i = 0; i < t.keys.size(); ++i) {
            const Key& k = t.keys[i];
            // Rounding the times rather than the gaps keeps errors from adding up: keys at 0,
            // 333.4 and 666.8 ms give 333 and 334, ending at 667, where rounded gaps would end at
            // 666. The last key of a looping track, or a lone key, keeps a duration of 0.
            uint32_t duration = 0;
            if (i + 1 < t.keys.size())
                duration = static_cast<uint32_t>(std::llround(t.keys[i + 1].ms) - std::llround(k.ms));
            else if (!t.loop && t.keys.size() > 1)
                duration = kHoldMs;
            // A warp item carries the function before its two amounts.
            t.spec.items.push_back(t.kind->type == kWarpTrack ? TrackItem{duration, {function, k.values[0], k.values[1], 0}}
                                                              : TrackItem{duration, {k.values[0], k.values[1], 0, 0}});
        }
        // The last key is written once more, so its values stand at both ends of the hold. Keys at
        // 0 and 500 ms give durations of 500, 600000 and 0, or just 500 and 0 when looping.
        if (!t.loop && t.keys.size() > 1) {
            TrackItem hold = t.spec.items.back();
            hold.duration = 0;
            t.spec.items.push_back(hold);
        }
    }

    void finish() {
        if (tracks_.empty()) return lines_.textError("the script has no tracks");
        for (ScriptTrack& t : tracks_) {
            if (!t.everOn) fail(t.line, "track '" + t.name + "' is never switched on");
            buildItems(t);
        }
        // Must run before the sort, while switchRows_ still lines up with the timeline.
        repeatPasses();
        // The sort must be stable: where a pass ends and the next begins on the same millisecond,
        // the off entries were added first and have to stay ahead of the on entries that restart a
        // track.
        std::stable_sort(result_.script.timeline.begin(), result_.script.timeline.end(),
                         [](const TimelineEntry& a, const TimelineEntry& b) { return a.start < b.start; });
        // The switches already carry channels worked out from each track's index, so the tracks
        // must keep the order they were written in.
        for (size_t i = 0; i < tracks_.size(); ++i) {
            tracks_[i].spec.channelA = channelA(i);
            tracks_[i].spec.channelB = channelB(i);
            result_.script.tracks.push_back(tracks_[i].spec);
        }
    }

    LineReader lines_;
    const SongClock& clock_;
    const ScriptNames& names_;
    ScriptCompilation result_;
    uint32_t rowsPerBeat_ = 4, beatsPerBar_ = 4;
    uint32_t passes_ = 1;
    int passesLine_ = 0;
    // The song row of each switch written, in the timeline's order.
    std::vector<uint32_t> switchRows_;
    bool timesUsed_ = false;
    uint32_t lastAtMs_ = 0;
    // Only ever appended to, since byName_ and the channels both go by position.
    std::vector<ScriptTrack> tracks_;
    // The track that key lines add to: the last one written, until the next
    // statement that is not a key.
    std::map<std::string, size_t> byName_;
    // Points into tracks_, which may move its elements as it grows. track() therefore clears it
    // first and sets it again only after the push.
    ScriptTrack* current_ = nullptr;
};

}  // namespace

ScriptCompilation compileScript(const std::string& text, const std::string& fileName, const SongClock& clock,
                                const ScriptNames& names) {
    return Compiler(text, fileName, clock, names).run();
}
