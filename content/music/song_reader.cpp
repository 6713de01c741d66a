/*
 * Reads the text of a song into a module and one synthesiser patch per instrument, collecting
 * messages instead of stopping at the first fault. Reader goes through the lines once and keeps
 * track of the open block: a line inside a pattern that holds a '|' is a row of cells, any other
 * line is a statement whose first word picks its handler. Names are entered in maps as they are
 * defined, so channels must come before patterns, and instruments and patterns before the lines
 * that use them. Checks that need the whole text run at the end. A result with errors may hold
 * half-read parts.
 */
#include "song_reader.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "cell_reader.h"
#include "line_reader.h"
#include "music/module_format.h"
#include "text_number.h"

namespace {

// Both bounds are allowed values. A number with a fraction is refused, not rounded: 4.5 differs
// from its int value 4.
std::optional<int> integer(const std::string& text, int low, int high) {
    const auto value = parseNumber(text);
    if (!value || *value != static_cast<int>(*value) || *value < low || *value > high) return std::nullopt;
    return static_cast<int>(*value);
}

// Each setting with the values it may take: the synthesiser divides by the
// times and the q, so those stay above zero.
struct LayerSetting {
    const char* name;
    double SynthLayer::*field;
    double low, high;
};
// A new setting that is a plain number needs just a row here, since settings() finds the name,
// checks the range and stores the value through the member pointer. The bounds themselves are
// allowed.
constexpr LayerSetting kLayerSettings[] = {
    {"level", &SynthLayer::level, 0, 16},
    {"hz", &SynthLayer::hz, 1, 20000},
    {"pitch", &SynthLayer::pitch, -96, 96},
    {"sweep", &SynthLayer::sweep, -96, 96},
    {"sweep-time", &SynthLayer::sweepTime, 0.0001, 60},
    {"detune", &SynthLayer::detune, 0, 1200},
    {"attack", &SynthLayer::attack, 0, 60},
    {"decay", &SynthLayer::decay, 0, 60},
    {"start", &SynthLayer::start, 0, 60},
    {"ratio", &SynthLayer::ratio, 0.01, 64},
    {"index", &SynthLayer::index, 0, 100},
    {"index-decay", &SynthLayer::indexDecay, 0, 60},
    {"top", &SynthLayer::top, 20, 22050},
    {"cutoff", &SynthLayer::cutoff, 10, 22050},
    {"from", &SynthLayer::from, 0, 22050},
    {"filter-time", &SynthLayer::filterTime, 0.0001, 60},
    {"q", &SynthLayer::q, 0.05, 100},
    {"drive", &SynthLayer::drive, 0, 100},
};
// Apart from LayerSetting because a member pointer is tied to its class; the member names must
// stay the same in both, as the settings() template uses them for either table.
struct SoundSetting {
    const char* name;
    double SynthPatch::*field;
    double low, high;
};
constexpr SoundSetting kSoundSettings[] = {
    {"length", &SynthPatch::length, 0.001, 60}, {"loop", &SynthPatch::loop, 0, 60},
    {"fade", &SynthPatch::fade, 0, 60},         {"room", &SynthPatch::room, 0, 4},
    {"room-size", &SynthPatch::roomSize, 0, 1}, {"peak", &SynthPatch::peak, 0.01, 1},
};

const std::map<std::string, SynthSource> kSources = {
    {"sine", SynthSource::sine},     {"saw", SynthSource::saw},     {"square", SynthSource::square},
    {"triangle", SynthSource::triangle}, {"noise", SynthSource::noise}, {"fm", SynthSource::fm},
};
const std::map<std::string, SynthFilter> kFilters = {
    {"lowpass", SynthFilter::lowpass}, {"highpass", SynthFilter::highpass}, {"bandpass", SynthFilter::bandpass}};
const std::map<std::string, uint8_t> kVibratoWaves = {{"sine", kAutoVibratoSine},
                                                      {"square", kAutoVibratoSquare},
                                                      {"ramp-down", kAutoVibratoRampDown},
                                                      {"ramp-up", kAutoVibratoRampUp}};

// Reads one song and is then used up, because read() moves the result out. The handlers share the
// open block and the name maps, and most of them work on the last instrument or pattern of the
// module, which is the open one.
class Reader {
public:
    Reader(const std::string& text, const std::string& fileName)
        : lines_(text, fileName, CommentStart::hashOpeningWord) {}

    SongReading read() {
        while (lines_.next()) {
            // Rows are passed on as the raw line, since the '|' marks divide the cells and
            // splitting into words would lose which words belong together.
            if (block_ == Block::pattern && isRow(lines_.line())) row(lines_.line());
            else statement(lines_.words());
        }
        // A block still open at the end of the text is closed here, so that an instrument gets its
        // closing checks too. missingEnd reads block_ and must run before closeBlock resets it.
        if (block_ != Block::none) {
            missingEnd();
            closeBlock();
        }
        finish();
        // Taken after finish(), which may add errors of its own.
        reading_.errors = lines_.takeErrors();
        return std::move(reading_);
    }

private:
    enum class Block { none, instrument, pattern };

    void error(const std::string& message) { lines_.error(message); }
    XmModule& module() { return reading_.song.module; }

    // Needs at least one word. The order of the tests matters: "end" and the top-level words are
    // recognised first in any block, and only then does the open block get the line. A setting of
    // an instrument or a pattern therefore cannot share its name with a top-level statement.
    void statement(const std::vector<std::string>& w) {
        const std::string& key = w[0];
        if (key == "end") return endBlock();
        if (block_ != Block::none && isTopLevel(key)) {
            // The block before ended without its "end": read on as if it had one.
            missingEnd();
            closeBlock();
        }
        if (block_ == Block::instrument) return instrumentLine(w);
        if (block_ == Block::pattern) return patternLine(w);
        // A known word with the wrong number of values matches no branch and ends in the last
        // error. The ranges of speed and tempo meet at kLowestBpm without overlapping.
        if (key == "song" && w.size() == 2) module().name = w[1];
        else if (key == "channels" && w.size() >= 2) channelNames(w);
        else if (key == "speed" && w.size() == 2) setInteger(w[1], 1, kLowestBpm - 1, module().speed, "speed");
        else if (key == "tempo" && w.size() == 2) setInteger(w[1], kLowestBpm, 255, module().bpm, "tempo");
        else if (key == "restart" && w.size() == 2) {
            setInteger(w[1], 0, 255, module().restartPosition, "restart");
            // The order list may come later in the text, so finish() checks the position and needs
            // this line for its message.
            restartLine_ = lines_.lineNumber();
        }
        else if (key == "instrument" && w.size() == 2) beginInstrument(w[1]);
        else if (key == "pattern") beginPattern(w);
        else if (key == "order" && w.size() >= 2) orderLine(w);
        else error("unknown statement '" + key + "' (or its values are missing)");
    }

    // Must name the same words as the branches of statement(). A word missing here would not close
    // an open block but be read as one of its lines.
    static bool isTopLevel(const std::string& key) {
        for (const char* k : {"song", "channels", "speed", "tempo", "restart", "instrument", "pattern", "order"})
            if (key == k) return true;
        return false;
    }
    // The message is reported at the line being read and names the line where the block began.
    void missingEnd() {
        error(std::string(block_ == Block::pattern ? "pattern" : "instrument") + " '" + blockName_ + "' (line " +
              std::to_string(blockLine_) + ") has no end");
    }

    template <typename Field>
    void setInteger(const std::string& text, int low, int high, Field& field, const char* what) {
        // A bad value is reported and the field keeps what it had. The caller's range has to fit
        // the type of the field, as the value is cast to it.
        const auto value = integer(text, low, high);
        if (!value) return error(std::string("bad ") + what + " '" + text + "' (" + std::to_string(low) + "-" +
                                 std::to_string(high) + ")");
        field = static_cast<Field>(*value);
    }

    void channelNames(const std::vector<std::string>& w) {
        // Cells are reached through the channel count, so it may not change once a pattern has
        // been laid out with it. Before that, a second channels line replaces the first.
        if (!module().patterns.empty()) return error("name the channels before the first pattern");
        channels_.clear();
        for (size_t i = 1; i < w.size(); ++i) {
            if (channels_.count(w[i])) error("channel '" + w[i] + "' named twice");
            // Word 0 is the statement itself, so the first name is channel 0.
            channels_[w[i]] = static_cast<int>(i - 1);
        }
        if (w.size() - 1 > kMaxChannels) error("at most " + std::to_string(kMaxChannels) + " channels");
        module().channels = static_cast<uint16_t>(w.size() - 1);
    }

    // Instruments.
    void beginInstrument(const std::string& name) {
        // This and the next check only report; the instrument is added all the same, so that the
        // lines of its block have something to fill and can be checked too.
        if (instrumentNumbers_.count(name)) error("instrument '" + name + "' defined twice");
        if (module().instruments.size() == kMaxInstruments)
            error("at most " + std::to_string(kMaxInstruments) + " instruments");
        // Taken before the instrument is added, and counted from 1 as cells store it: the first
        // instrument gets 0 + 1 = 1.
        instrumentNumbers_[name] = static_cast<int>(module().instruments.size()) + 1;
        XmInstrument instrument;
        instrument.name = name;
        XmSample sample;
        sample.name = name;
        sample.zeroFilled = true;
        // With these a C-4 plays the sample at 44,092 Hz, close to the
        // 44,100 Hz it is synthesised at.
        sample.finetune = -28;
        // In semitones, while finetune counts 1/128 of one: 29 - 28/128 = 28.78 semitones above
        // the format's 8363 Hz for C-4, and 8363 * 2^(28.78/12) is about 44,092.
        sample.relativeNote = 29;
        instrument.samples.push_back(sample);
        module().instruments.push_back(std::move(instrument));
        // Patches and instruments grow together, because compileSong pairs them by index.
        reading_.song.patches.emplace_back();
        block_ = Block::instrument;
        blockName_ = name;
        blockLine_ = lines_.lineNumber();
    }

    void instrumentLine(const std::vector<std::string>& w) {
        // beginInstrument has added this instrument with its one sample before the block opens, so
        // back() and front() exist.
        XmInstrument& instrument = module().instruments.back();
        XmSample& sample = instrument.samples.front();
        const std::string& key = w[0];
        if (key == "volume" && w.size() == 2) setInteger(w[1], 0, kMaxVolume, sample.volume, "volume");
        else if (key == "panning" && w.size() == 2) setInteger(w[1], 0, 255, sample.panning, "panning");
        else if (key == "fadeout" && w.size() == 2) setInteger(w[1], 0, 4095, instrument.fadeout, "fadeout");
        else if (key == "vibrato" && w.size() == 5) vibrato(w, instrument);
        else if (key == "envelope" && w.size() >= 3) envelope(w, instrument);
        else if (key == "sound") soundSettings(w);
        else if (key == "layer" && w.size() >= 2) layer(w);
        else error("unknown instrument setting '" + key + "' (or its values are missing)");
    }

    void vibrato(const std::vector<std::string>& w, XmInstrument& instrument) {
        const auto wave = kVibratoWaves.find(w[1]);
        if (wave == kVibratoWaves.end()) return error("unknown vibrato wave '" + w[1] + "'");
        instrument.vibratoType = wave->second;
        // Each number is checked by itself, so one bad value does not hide the next.
        setInteger(w[2], 0, 255, instrument.vibratoSweep, "vibrato sweep");
        setInteger(w[3], 0, 15, instrument.vibratoDepth, "vibrato depth");
        setInteger(w[4], 0, 63, instrument.vibratoRate, "vibrato rate");
    }

    // envelope volume|panning TICK:VALUE ... [sustain POINT] [loop FIRST LAST]
    void envelope(const std::vector<std::string>& w, XmInstrument& instrument) {
        if (w[1] != "volume" && w[1] != "panning") return error("envelope of '" + w[1] + "' (volume or panning)");
        XmEnvelope& e = w[1] == "volume" ? instrument.volumeEnvelope : instrument.panningEnvelope;
        // Starts afresh, so a second envelope line of the same kind replaces the first instead of
        // adding points to it.
        e = XmEnvelope{};
        e.type = kEnvelopeOn;
        constexpr int kLastPoint = kEnvelopePointsInFile - 1;
        for (size_t i = 2; i < w.size(); ++i) {
            // The word after "sustain" is consumed by ++i. Without a word after it, "sustain"
            // falls through to the last branch and is reported as a bad point; "loop" with fewer
            // than two does the same.
            if (w[i] == "sustain" && i + 1 < w.size()) {
                setInteger(w[++i], 0, kLastPoint, e.sustain, "sustain point");
                e.type |= kEnvelopeSustain;
            } else if (w[i] == "loop" && i + 2 < w.size()) {
                setInteger(w[++i], 0, kLastPoint, e.loopStart, "loop start point");
                setInteger(w[++i], 0, kLastPoint, e.loopEnd, "loop end point");
                e.type |= kEnvelopeLoop;
            } else {
                const size_t colon = w[i].find(':');
                const auto tick = integer(w[i].substr(0, colon), 0, 65535);
                // The test for a missing colon is needed because npos + 1 wraps to 0: the whole
                // word would be taken again as the value, and "12" would pass for 12:12.
                const auto value =
                    colon == std::string::npos ? std::nullopt : integer(w[i].substr(colon + 1), 0, kMaxEnvelopeValue);
                if (!tick || !value)
                    return error("bad envelope point '" + w[i] + "' (write TICK:VALUE, value 0-" +
                                 std::to_string(kMaxEnvelopeValue) + ")");
                // Ticks must rise strictly: after a point at tick 10, another at 10 is refused.
                if (!e.points.empty() && *tick <= e.points.back().first)
                    return error("envelope point '" + w[i] + "' is not after the one before");
                e.points.emplace_back(static_cast<uint16_t>(*tick), static_cast<uint16_t>(*value));
            }
        }
        if (e.points.empty() || e.points.size() > kEnvelopePointsInFile)
            error("an envelope has 1 to " + std::to_string(kEnvelopePointsInFile) + " points");
    }

    // KEY=VALUE words, each looked up in a table of settings.
    template <typename Target, typename Table>
    void settings(const std::vector<std::string>& w, size_t first, Target& target, const Table& table,
                  const char* what) {
        // For example, cutoff=800 in a layer is split into "cutoff" and "800", lies within 10 to
        // 22050 and is stored in layer.cutoff. A faulty word is reported and the next one still
        // read.
        for (size_t i = first; i < w.size(); ++i) {
            const size_t equals = w[i].find('=');
            const std::string key = w[i].substr(0, equals);
            const std::string text = equals == std::string::npos ? "" : w[i].substr(equals + 1);
            // Comes before the table, which can only describe members of type double. The type of
            // target chooses the overload.
            if (specialSetting(key, text, target)) continue;
            const auto setting = std::find_if(std::begin(table), std::end(table),
                                              [&](const auto& s) { return key == s.name; });
            if (setting == std::end(table)) {
                error("unknown " + std::string(what) + " setting '" + key + "'");
                continue;
            }
            const auto value = parseNumber(text);
            if (!value || *value < setting->low || *value > setting->high) {
                std::ostringstream range;
                range << setting->low << "-" << setting->high;
                error("bad value '" + text + "' of " + key + " (" + range.str() + ")");
            } else {
                target.*(setting->field) = *value;
            }
        }
    }
    // Returns whether the key is dealt with here, not whether its value was good: a bad filter
    // gives true as well, or settings() would report it again as an unknown setting.
    bool specialSetting(const std::string& key, const std::string& text, SynthLayer& layer) {
        if (key == "voices") {
            setInteger(text, 1, 16, layer.voices, "voices");
            return true;
        }
        if (key != "filter") return false;
        const auto filter = kFilters.find(text);
        if (filter == kFilters.end()) error("unknown filter '" + text + "' (lowpass, highpass or bandpass)");
        else layer.filter = filter->second;
        return true;
    }
    // A sound has no such settings, but the settings() template needs this overload to compile for
    // SynthPatch.
    bool specialSetting(const std::string&, const std::string&, SynthPatch&) { return false; }

    void soundSettings(const std::vector<std::string>& w) {
        // Writes into the patch of the open instrument, so several sound lines add up, the later
        // value winning.
        settings(w, 1, reading_.song.patches.back(), kSoundSettings, "sound");
    }

    void layer(const std::vector<std::string>& w) {
        const auto source = kSources.find(w[1]);
        if (source == kSources.end()) return error("unknown layer source '" + w[1] + "'");
        // Settings that the line leaves out keep the defaults of SynthLayer. The layer is added
        // even when one of its settings was bad, which spares the instrument a second error about
        // having no layer.
        SynthLayer layer;
        layer.source = source->second;
        settings(w, 2, layer, kLayerSettings, "layer");
        reading_.song.patches.back().layers.push_back(layer);
    }

    // Patterns.
    // pattern NAME rows N [from OTHER]
    void beginPattern(const std::vector<std::string>& w) {
        // The word count is tested first, so w[2] and w[4] are read only when they exist.
        if (!(w.size() == 4 || (w.size() == 6 && w[4] == "from")) || w[2] != "rows")
            return error("write a pattern as: pattern NAME rows N [from OTHER]");
        if (channels_.empty()) return error("name the channels before the first pattern");
        const std::string& name = w[1];
        if (patternNumbers_.count(name)) error("pattern '" + name + "' defined twice");
        if (module().patterns.size() == kMaxPatterns) error("at most " + std::to_string(kMaxPatterns) + " patterns");
        XmPattern pattern;
        setInteger(w[3], 1, kMaxRows, pattern.rows, "row count");
        if (w.size() == 6) {
            // The other pattern must stand earlier in the text and have the same number of rows,
            // as the copy below replaces the whole pattern, row count included.
            const auto other = patternNumbers_.find(w[5]);
            if (other == patternNumbers_.end()) error("unknown pattern '" + w[5] + "'");
            else if (module().patterns[other->second].rows != pattern.rows)
                error("pattern '" + w[5] + "' has another row count");
            else pattern = module().patterns[other->second];
        }
        pattern.at(0, 0, module().channels);  // every cell present
        // Counted from 0, unlike instruments, since the order list stores these numbers.
        patternNumbers_[name] = static_cast<int>(module().patterns.size());
        module().patterns.push_back(std::move(pattern));
        // Both lists belong to one pattern. With columns_ empty, a row before the first columns
        // line is refused.
        written_.clear();
        columns_.clear();
        block_ = Block::pattern;
        blockName_ = name;
        blockLine_ = lines_.lineNumber();
    }

    void patternLine(const std::vector<std::string>& w) {
        if (w[0] == "columns" && w.size() >= 2) columnsLine(w);
        else if (w[0] == "clear" && w.size() >= 2) {
            // Mostly of use after "from", to drop channels of the copied pattern. It empties the
            // whole channel, including rows written further up in this block.
            for (size_t i = 1; i < w.size(); ++i)
                if (const auto channel = channelOf(w[i])) clearChannel(*channel);
        } else error("unknown pattern line '" + w[0] + "' (columns, clear, a row, or end)");
    }

    std::optional<int> channelOf(const std::string& name) {
        const auto channel = channels_.find(name);
        if (channel != channels_.end()) return channel->second;
        // Reported here, so callers simply skip a channel that gives nothing.
        error("unknown channel '" + name + "'");
        return std::nullopt;
    }

    void clearChannel(int channel) {
        XmPattern& pattern = module().patterns.back();
        for (int r = 0; r < pattern.rows; ++r) pattern.at(r, channel, module().channels) = XmCell{};
    }

    // columns NAME ... [every N]: the channels of the rows below, in rising
    // order; with every, rows 0..N-1 repeat every N rows through the pattern,
    // and a row at N or beyond is written once, over the repeat.
    void columnsLine(std::vector<std::string> w) {
        const XmPattern& pattern = module().patterns.back();
        // The full length means no repeat: the next copy of a row would lie past the end of the
        // pattern.
        every_ = pattern.rows;
        // Four words are the least that can hold a repeat: columns, one name, every and N.
        if (w.size() >= 4 && w[w.size() - 2] == "every") {
            setInteger(w.back(), 1, pattern.rows, every_, "repeat length");
            w.resize(w.size() - 2);
        }
        columns_.clear();
        // Every columns line starts its own run of rows, so its numbers may begin again at 0.
        lastRow_ = -1;
        for (size_t i = 1; i < w.size(); ++i) {
            const auto channel = channelOf(w[i]);
            if (!channel) continue;
            // written_ lasts for the whole pattern, so this also catches a channel that an earlier
            // columns line has named.
            if (std::find(written_.begin(), written_.end(), *channel) != written_.end())
                error("channel '" + w[i] + "' is written twice in pattern '" + blockName_ + "'");
            written_.push_back(*channel);
            columns_.push_back(*channel);
            // Cells that came with "from" are dropped, so rows not written below are empty in this
            // channel.
            clearChannel(*channel);
        }
    }

    static bool isRow(const std::string& line) { return line.find('|') != std::string::npos; }

    // NN | cell | cell ...
    void row(const std::string& line) {
        std::vector<std::string> parts;
        std::istringstream in(line);
        for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
        // getline gives no part for the nothing after a final '|', so "00 | C-4 |" would lose its
        // second cell, which is empty but has to be counted.
        if (line.back() == '|') parts.emplace_back();
        const std::vector<std::string> label = wordsOf(parts[0]);
        if (label.size() != 1) return error("a row starts with its number, then '|'");
        XmPattern& pattern = module().patterns.back();
        const auto r = integer(label[0], 0, pattern.rows - 1);
        if (!r) return error("bad row '" + label[0] + "' (0-" + std::to_string(pattern.rows - 1) + ")");
        // Rows must rise strictly within one columns line. The repeat relies on it: a single row
        // has to come after the repeated ones it overwrites.
        if (*r <= lastRow_) return error("row " + label[0] + " comes after row " + std::to_string(lastRow_));
        lastRow_ = *r;
        if (parts.size() - 1 != columns_.size())
            return error("row " + label[0] + " has " + std::to_string(parts.size() - 1) + " cells for " +
                         std::to_string(columns_.size()) + " columns");
        // With 64 rows and every 16, row 4 gets step 16 and fills 4, 20, 36 and 52; row 20 gets
        // step 64, so only row 20 is written. Such a row replaces the whole cell, so an empty one
        // silences the repeat there.
        const int step = *r < every_ ? every_ : pattern.rows;
        for (size_t c = 0; c < columns_.size(); ++c) {
            std::string why;
            // An empty cell has no words and is read as an empty XmCell. Only instruments defined
            // further up in the text are found.
            const auto cell = readCell(wordsOf(parts[c + 1]), [&](const std::string& name) -> std::optional<int> {
                const auto found = instrumentNumbers_.find(name);
                if (found == instrumentNumbers_.end()) return std::nullopt;
                return found->second;
            }, &why);
            if (!cell) {
                // The remaining cells of the row are still read, so their faults are reported in
                // the same pass.
                error(why);
                continue;
            }
            for (int at = *r; at < pattern.rows; at += step) pattern.at(at, columns_[c], module().channels) = *cell;
        }
    }

    void endBlock() {
        if (block_ == Block::none) return error("'end' outside an instrument or a pattern");
        closeBlock();
    }
    // Shared by a proper "end", a block cut off by a top-level statement and the end of the text,
    // so each way out runs the instrument's checks.
    void closeBlock() {
        if (block_ == Block::instrument) instrumentDone();
        block_ = Block::none;
    }

    // Waits for the end of the block because layer and sound lines may come in any order.
    void instrumentDone() {
        const SynthPatch& patch = reading_.song.patches.back();
        if (patch.layers.empty()) error("instrument '" + blockName_ + "' has no layer");
        if (patch.loop <= 0) return;
        // Sustained sounds hold until key off; without an envelope of their
        // own they then stop at once.
        XmInstrument& instrument = module().instruments.back();
        // compileSong copies the synthesised loop start and length only into samples whose loop is
        // set.
        instrument.samples.front().loop = XmLoop::forward;
    }

    // Order list.
    void orderLine(const std::vector<std::string>& w) {
        // Several order lines add up to one list. An unknown pattern is skipped after its error,
        // while a full table ends the line.
        for (size_t i = 1; i < w.size(); ++i) {
            const auto pattern = patternNumbers_.find(w[i]);
            if (pattern == patternNumbers_.end()) error("unknown pattern '" + w[i] + "'");
            else if (module().orders.size() == kOrderTableSize)
                return error("at most " + std::to_string(kOrderTableSize) + " orders");
            else module().orders.push_back(static_cast<uint8_t>(pattern->second));
        }
    }

    // Positions count from 0, so with 4 orders a restart of 3 is the last allowed. An empty list
    // gets only its own error, not one about the restart as well.
    void finish() {
        if (module().orders.empty()) lines_.textError("the song has no order list");
        else if (module().restartPosition >= module().orders.size())
            lines_.error(restartLine_, "restart is past the end of the order list");
        if (channels_.empty()) lines_.textError("the song names no channels");
    }

    LineReader lines_;
    SongReading reading_;
    Block block_ = Block::none;
    std::string blockName_;
    int blockLine_ = 0, restartLine_ = 0;
    // Channel and pattern numbers count from 0, instrument numbers from 1.
    std::map<std::string, int> channels_, instrumentNumbers_, patternNumbers_;
    // written_ holds the channels named by any columns line of the open pattern, columns_ those of
    // the latest one, in the order of a row's cells.
    std::vector<int> written_, columns_;
    // Both are set by each columns line, before a row can be accepted.
    int every_ = 64, lastRow_ = -1;
};

}  // namespace

SongReading readSong(const std::string& text, const std::string& fileName) {
    SongReading reading = Reader(text, fileName).read();
    // No statement of the text chooses the frequency table, so every song gets the linear one.
    reading.song.module.flags = kLinearFrequencies;
    return reading;
}
