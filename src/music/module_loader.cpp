#include "music/module_loader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "music/module_records.h"
#include "music/sequencer.h"

Sample emptySample{};
const PatternCell emptyRow[kMaxChannels]{};
Instrument emptyInstrument{};

namespace {
ModuleFileCallbacks callbacks{};
std::string loadError;

// Records why the load fails; returns false for the caller to pass on.
bool refuse(std::string why) {
    loadError = std::move(why);
    return false;
}

constexpr uint32_t kMissingPatternRows = 64;

// Reads through the registered callbacks. Reads past the end of the data
// leave the zeros the records and fields start with.
class ModuleReader {
public:
    explicit ModuleReader(void* handle) : handle_(handle) {}

    // The number of bytes read: fewer than asked at the end of the data.
    uint32_t bytes(void* destination, uint32_t count) {
        const int32_t read = callbacks.read(destination, static_cast<int32_t>(count), handle_);
        return read > 0 ? static_cast<uint32_t>(read) : 0;
    }
    template <typename Record>
    Record record() {
        Record value{};
        bytes(&value, sizeof(Record));
        return value;
    }
    void seekTo(uint32_t position) { callbacks.seek(handle_, static_cast<int32_t>(position), 0); }
    void skip(uint32_t count) { callbacks.seek(handle_, static_cast<int32_t>(count), 1); }
    uint32_t tell() { return static_cast<uint32_t>(callbacks.tell(handle_)); }
    // The file's length, from a seek to its end; leaves the position at the start.
    uint32_t length() {
        callbacks.seek(handle_, 0, 2);
        const int32_t end = callbacks.tell(handle_);
        callbacks.seek(handle_, 0, 0);
        return end > 0 ? static_cast<uint32_t>(end) : 0;
    }
    // The bytes a read from here can still give: none from before the start.
    uint32_t bytesLeft(uint32_t length) {
        const int32_t position = callbacks.tell(handle_);
        return position < 0 || static_cast<uint32_t>(position) >= length ? 0 : length - static_cast<uint32_t>(position);
    }

private:
    void* handle_;
};

bool readHeader(ModuleReader& in, Song& song, uint16_t& headerPatternCount) {
    constexpr uint32_t kHeaderSizeOffset = sizeof(ModuleIntroRecord);
    in.seekTo(kHeaderSizeOffset);
    const auto header = in.record<ModuleHeaderRecord>();
    song.songLength = static_cast<int16_t>(header.songLength);
    song.restartPosition = static_cast<int16_t>(header.restartPosition);
    song.channelCount = static_cast<int16_t>(header.channelCount);
    headerPatternCount = header.patternCount;
    song.instrumentCount = static_cast<int16_t>(header.instrumentCount);
    song.flags = header.flags;
    song.defaultSpeed = static_cast<int16_t>(header.defaultSpeed);
    song.defaultBpm = static_cast<int16_t>(header.defaultBpm);
    std::memcpy(song.orderTable, header.orderTable, kOrderTableSize);
    in.seekTo(kHeaderSizeOffset + header.headerSize);
    // The playback state has room for 32 channels and 256 orders; a module
    // beyond that (or with negative counts) does not fit the model.
    if (song.channelCount >= 0 && song.channelCount <= kMaxChannels && song.songLength >= 0 &&
        song.songLength <= kOrderTableSize && song.restartPosition >= 0 &&
        song.restartPosition < kOrderTableSize && song.instrumentCount >= 0 && song.defaultBpm > 0)
        return true;
    return refuse("its header is beyond the player (" + std::to_string(song.channelCount) + " channels, " +
                  std::to_string(song.songLength) + " orders, restart at " + std::to_string(song.restartPosition) +
                  ", " + std::to_string(song.instrumentCount) + " instruments, " +
                  std::to_string(song.defaultBpm) + " BPM)");
}

// A cell takes at most a flag byte and its five fields.
constexpr uint32_t kPackedCellMaxBytes = 6;

// Unpacks the cell at `next`, which is followed by at least
// kPackedCellMaxBytes - 1 readable bytes; returns the byte after the cell.
const uint8_t* unpackCell(const uint8_t* next, PatternCell& cell) {
    const uint8_t b = *next++;
    if (b & kPackedCell) {
        if (b & kPackedNote) cell.note = *next++;
        if (b & kPackedInstrument) cell.instrument = *next++;
        if (b & kPackedVolume) cell.volume = *next++;
        if (b & kPackedEffect) cell.effect = *next++;
        if (b & kPackedParameter) cell.parameter = *next++;
    } else {
        cell.note = b;
        cell.instrument = *next++;
        cell.volume = *next++;
        cell.effect = *next++;
        cell.parameter = *next++;
    }
    if (cell.note == kKeyOffNoteInFile) cell.note = kKeyOffNote;
    if (cell.instrument > kMaxInstruments) cell.instrument = 0;
    return next;
}

// The rows of a pattern's data that the file's remaining bytes can reach:
// every cell takes at least one byte, and reads past the end give empty cells.
uint32_t rowsReached(ModuleReader& in, uint32_t fileLength, uint16_t rows, int channelCount) {
    const uint32_t channels = static_cast<uint32_t>(channelCount);
    if (channels == 0) return 0;
    const uint32_t bytesLeft = in.bytesLeft(fileLength);
    return std::min<uint32_t>(rows, bytesLeft / channels + (bytesLeft % channels != 0 ? 1 : 0));
}

void readPatterns(ModuleReader& in, Song& song, uint16_t headerPatternCount, uint32_t fileLength) {
    std::vector<uint8_t> block;
    for (uint32_t p = 0; p < headerPatternCount; ++p) {
        const auto header = in.record<PatternHeaderRecord>();
        Pattern& pattern = song.patterns[p];
        pattern.rows = header.rows;
        if (header.packedSize == 0) continue;
        // The packed size does not bound the reading: rows x channels cells,
        // of which those past the file's end are empty and not held.
        pattern.storedRows = rowsReached(in, fileLength, header.rows, song.channelCount);
        const uint32_t cellCount = pattern.storedRows * static_cast<uint32_t>(song.channelCount);
        if (cellCount == 0) continue;
        pattern.cells = new PatternCell[cellCount]();
        // The cells are read in one block (a read through the callbacks for
        // every byte would cost more than the unpacking), zeros after it as
        // past the file's end. Cells from the block's end on would unpack
        // from those zeros into empty cells: they are left empty. The reading
        // goes on from the first byte the cells did not take.
        const uint32_t start = in.tell();
        const uint64_t wanted = std::min<uint64_t>(uint64_t{cellCount} * kPackedCellMaxBytes, in.bytesLeft(fileLength));
        block.assign(wanted + kPackedCellMaxBytes, 0);
        const uint32_t blockBytes = in.bytes(block.data(), static_cast<uint32_t>(wanted));
        const uint8_t* next = block.data();
        const uint8_t* const end = next + blockBytes;
        for (uint32_t k = 0; k < cellCount && next < end; ++k) next = unpackCell(next, pattern.cells[k]);
        in.seekTo(start + std::min(static_cast<uint32_t>(next - block.data()), blockBytes));
    }
    for (uint32_t p = headerPatternCount; p < song.allocatedPatternCount; ++p)
        song.patterns[p].rows = kMissingPatternRows;
}

void takeEnvelope(const EnvelopePointRecord* records, EnvelopePoint* points) {
    for (int i = 0; i < kEnvelopePointsInFile; ++i) points[i] = {records[i].x, records[i].y};
}

void takeInstrumentBody(const InstrumentBodyRecord& body, Instrument& instrument) {
    std::memcpy(instrument.keymap, body.keymap, kNoteCount);
    takeEnvelope(body.volumePoints, instrument.volumePoints);
    takeEnvelope(body.panningPoints, instrument.panningPoints);
    instrument.volPointCount = body.volPointCount;
    instrument.panPointCount = body.panPointCount;
    instrument.volSustainPoint = body.volSustainPoint;
    instrument.volLoopStart = body.volLoopStart;
    instrument.volLoopEnd = body.volLoopEnd;
    instrument.panSustainPoint = body.panSustainPoint;
    instrument.panLoopStart = body.panLoopStart;
    instrument.panLoopEnd = body.panLoopEnd;
    instrument.volType = body.volType;
    instrument.panType = body.panType;
    instrument.vibratoType = body.vibratoType;
    instrument.vibratoSweep = body.vibratoSweep;
    instrument.vibratoDepth = body.vibratoDepth;
    instrument.vibratoRate = body.vibratoRate;
    instrument.fadeout = static_cast<uint16_t>(body.fadeout * 2);
    // The file holds 12 points; larger counts would step past them.
    if (instrument.volPointCount > kEnvelopePointsInFile) instrument.volPointCount = kEnvelopePointsInFile;
    if (instrument.panPointCount > kEnvelopePointsInFile) instrument.panPointCount = kEnvelopePointsInFile;
    if (instrument.volPointCount < 2) instrument.volType = 0;
    if (instrument.panPointCount < 2) instrument.panType = 0;
}

// Sample buffers are allocated from the sizes in the headers, before any
// data is seen, so those sizes are held to what can back them. A sample's
// bytes must lie in the file from where they are read, or skipped when the
// sample-load callback supplies the data in their place (the file then holds
// placeholders), and all of them together take at most the file's length (an
// instrument header may point back, but no byte backs two samples).
struct SampleBudget {
    uint64_t bytes;  // still to give out
    uint32_t fileLength;
};

// Takes one sample header. The data buffer comes with the data.
void takeSampleHeader(const SampleHeaderRecord& header, Sample& sample) {
    sample.length = header.length;
    sample.loopStart = header.loopStart;
    sample.loopLength = header.loopLength;
    sample.volume = header.volume;
    sample.finetune = header.finetune;
    const uint8_t type = header.type;
    sample.panning = header.panning;
    sample.relativeNote = header.relativeNote;

    sample.loopMode = kNoLoop;
    sample.bits = 8;
    if (type & kSampleForwardLoop) sample.loopMode = kForwardLoop;
    if (type & kSamplePingPongLoop) sample.loopMode = kPingPongLoop;
    if (type & kSample16Bit) sample.bits = 16;
    if (sample.loopMode == kNoLoop) {
        sample.loopStart = 0;
        sample.loopLength = sample.length;
    }
    if (sample.bits == 16) {
        sample.length /= 2;
        sample.loopStart /= 2;
        sample.loopLength /= 2;
    }
    if (sample.loopLength == 0) {
        sample.loopStart = 0;
        sample.loopLength = sample.length;
        sample.loopMode = kNoLoop;
    }
    // A loop reaching past the sample would make the mixer and the loop-end
    // guard below touch memory outside the sample: keep it inside.
    if (sample.loopStart >= sample.length) {
        sample.loopStart = 0;
        sample.loopLength = sample.length;
        sample.loopMode = kNoLoop;
    } else if (sample.loopLength > sample.length - sample.loopStart) {
        sample.loopLength = sample.length - sample.loopStart;
    }
}

// The size of the sample's data in the file.
uint64_t dataBytes(const Sample& sample) { return uint64_t{sample.length} * sample.bits / 8; }

// Takes an instrument's sample data from the budget before anything is
// allocated for it; false when it does not fit.
bool takeSampleBytes(ModuleReader& in, SampleBudget& budget, uint64_t bytes, int instrumentIndex) {
    const uint64_t room = std::min<uint64_t>(budget.bytes, in.bytesLeft(budget.fileLength));
    if (bytes > room)
        return refuse("instrument " + std::to_string(instrumentIndex + 1) + " has " + std::to_string(bytes) +
                      " bytes of sample data, more than the " + std::to_string(room) + " bytes left in the file");
    budget.bytes -= bytes;
    return true;
}

void deltaDecode(int16_t* data, uint32_t count) {
    int16_t previous = 0;
    for (uint32_t k = 0; k < count; ++k) {
        previous = static_cast<int16_t>(static_cast<uint16_t>(data[k]) + static_cast<uint16_t>(previous));
        data[k] = previous;
    }
}

void readSampleData(ModuleReader& in, const Song& song, Sample& sample, int instrumentIndex, int sampleIndex) {
    uint32_t bytes = static_cast<uint32_t>(dataBytes(sample));
    int16_t* work = new int16_t[sample.length + 8]();
    if (song.sampleLoad != nullptr) {
        song.sampleLoad(work, bytes, sample.bits, instrumentIndex, sampleIndex);
        in.skip(bytes);
    } else {
        in.bytes(work, bytes);
    }
    if (sample.bits == 8) {
        sample.data = new int16_t[sample.length + 8]();
        const auto* source = reinterpret_cast<const int8_t*>(work);
        for (uint32_t k = 0; k < sample.length; ++k)
            sample.data[k] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(source[k])) << 8);
        sample.bits = 16;
        bytes *= 2;
        delete[] work;
    } else {
        sample.data = work;
    }
    if (song.sampleLoad == nullptr) deltaDecode(sample.data, sample.length);
    const uint32_t loopEnd = sample.loopStart + sample.loopLength;
    if (sample.loopMode == kPingPongLoop) sample.data[loopEnd] = sample.data[loopEnd - 1];
    if (sample.loopMode == kForwardLoop) sample.data[loopEnd] = sample.data[sample.loopStart];
    if (song.sampleReady != nullptr) song.sampleReady(sample.data, bytes, 16, instrumentIndex, sampleIndex);
}

bool readInstrument(ModuleReader& in, const Song& song, Instrument& instrument, SampleBudget& budget, int index) {
    for (Sample*& slot : instrument.samples) slot = &emptySample;
    const uint32_t start = in.tell();
    const auto head = in.record<InstrumentHeadRecord>();
    const uint32_t headerSize = head.headerSize;
    const uint16_t count = head.sampleCount;
    if (count > kSamplesPerInstrument)
        return refuse("instrument " + std::to_string(index + 1) + " has " + std::to_string(count) +
                      " samples (at most " + std::to_string(kSamplesPerInstrument) + ")");
    if (count == 0) {
        in.seekTo(start + headerSize);
        return true;
    }
    takeInstrumentBody(in.record<InstrumentBodyRecord>(), instrument);
    in.seekTo(start + headerSize);
    uint64_t bytes = 0;
    for (uint32_t s = 0; s < count; ++s) {
        Sample* sample = new Sample();
        instrument.samples[s] = sample;
        instrument.sampleCount = s + 1;
        takeSampleHeader(in.record<SampleHeaderRecord>(), *sample);
        bytes += dataBytes(*sample);
    }
    if (!takeSampleBytes(in, budget, bytes, index)) return false;
    for (uint32_t s = 0; s < count; ++s) {
        Sample& sample = *instrument.samples[s];
        if (sample.length != 0) readSampleData(in, song, sample, index, static_cast<int>(s));
    }
    return true;
}

// Instruments are read up to the file's end. From there on every header
// reads as zeros: an instrument without samples that leaves the reading where
// it is, so the rest of the count are empty and not held (a count of 32,767
// in a file of a few bytes would otherwise take 13 MB). Instruments in the
// file are held however many: a header of size zero is read again as the
// next one.
bool readInstruments(ModuleReader& in, Song& song, SampleBudget& budget) {
    std::vector<Instrument> held;
    bool loaded = true;
    for (int i = 0; loaded && i < song.instrumentCount && in.bytesLeft(budget.fileLength) > 0; ++i) {
        held.emplace_back();
        loaded = readInstrument(in, song, held.back(), budget, i);
    }
    // A failed instrument is held too: FreeSong frees the samples it took.
    song.heldInstrumentCount = static_cast<int16_t>(held.size());
    song.instruments = new Instrument[held.size()];
    std::copy(held.begin(), held.end(), song.instruments);
    return loaded;
}

bool loadModule(ModuleReader& in, Song& song) {
    const uint32_t fileLength = in.length();
    SampleBudget budget{fileLength, fileLength};
    in.seekTo(0);
    const auto intro = in.record<ModuleIntroRecord>();
    if (std::memcmp(intro.signature, kModuleSignature, sizeof intro.signature) != 0)
        return refuse(std::string("not an Extended Module (it does not start with \"") + kModuleSignature + "\")");
    song.tickHandler = ProcessTick;
    song.defaultGlobalVolume = kMaxVolume;

    uint16_t headerPatternCount = 0;
    if (!readHeader(in, song, headerPatternCount)) return false;
    song.patternCount = 0;
    for (int k = 0; k < song.songLength; ++k)
        if (song.orderTable[k] + 1u > song.patternCount) song.patternCount = song.orderTable[k] + 1u;
    song.allocatedPatternCount = song.patternCount > headerPatternCount ? song.patternCount : headerPatternCount;
    song.patterns = new Pattern[song.allocatedPatternCount]();
    readPatterns(in, song, headerPatternCount, fileLength);

    return readInstruments(in, song, budget);
}
}  // namespace

void RegisterFileCallbacks(void* (*open)(const char*), void (*close)(void*), int32_t (*read)(void*, int32_t, void*),
                           void (*seek)(void*, int32_t, int), int32_t (*tell)(void*)) {
    if (open == nullptr || close == nullptr || read == nullptr || seek == nullptr || tell == nullptr) {
        callbacks = {};
        return;
    }
    callbacks = {open, close, read, seek, tell};
}

bool HaveFileCallbacks() {
    return callbacks.open != nullptr && callbacks.close != nullptr && callbacks.read != nullptr &&
           callbacks.seek != nullptr && callbacks.tell != nullptr;
}

const ModuleFileCallbacks& FileCallbacks() { return callbacks; }

Song* CreateSong(const char* name, SampleLoadCallback sampleLoad, SampleReadyCallback sampleReady) {
    loadError.clear();
    if (!HaveFileCallbacks()) {
        refuse("no file callbacks are registered");
        return nullptr;
    }
    Song* song = new Song();
    void* handle = callbacks.open(name);
    if (handle == nullptr) {
        delete song;
        refuse("it cannot be opened");
        return nullptr;
    }
    song->sampleLoad = sampleLoad;
    song->sampleReady = sampleReady;
    ModuleReader in(handle);
    const bool loaded = loadModule(in, *song);
    callbacks.close(handle);
    if (!loaded) {
        FreeSong(song);
        return nullptr;
    }
    return song;
}

const std::string& LastSongLoadError() { return loadError; }

uint64_t PatternCellsHeld(const Song& song) {
    uint64_t cells = 0;
    for (uint32_t p = 0; p < song.allocatedPatternCount; ++p)
        cells += uint64_t{song.patterns[p].storedRows} * static_cast<uint32_t>(song.channelCount);
    return cells;
}

bool FreeSong(Song* song) {
    if (song == nullptr) return false;
    if (song->instruments != nullptr) {
        for (int i = 0; i < song->heldInstrumentCount; ++i) {
            Instrument& instrument = song->instruments[i];
            for (uint32_t s = 0; s < instrument.sampleCount; ++s) {
                delete[] instrument.samples[s]->data;
                delete instrument.samples[s];
            }
        }
        delete[] song->instruments;
    }
    if (song->patterns != nullptr) {
        for (uint32_t p = 0; p < song->allocatedPatternCount; ++p) delete[] song->patterns[p].cells;
        delete[] song->patterns;
    }
    delete song;
    return true;
}
