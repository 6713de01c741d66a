/*
 * Writes small extended modules to memory, loads them and compares the song with what was written.
 * Most tests edit an XmModule and let the fixture's helpers turn it into bytes; those about
 * damaged headers patch the bytes afterwards. The sample callbacks take no context pointer, so
 * they record into globals that a test clears before it loads. The file callbacks are shared by
 * the whole program too, so a test that spoils them registers the full set again before it ends.
 * The last tests also play what they load, to bring the mixer over cut and garbled data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "music/module_loader.h"
#include "music_fixture.h"

namespace {

TEST(ModuleLoader, ReadsHeaderOrdersAndPatternCounts) {
    XmModule module = smallModule(6, 32, 2);
    // The highest order is 3 while two patterns are stored, so the song must have 3 + 1 = 4
    // patterns; with fewer, playing order 3 would index past the array.
    module.orders = {0, 3, 1};
    module.patterns.resize(2);
    module.restartPosition = 1;
    module.speed = 5;
    module.bpm = 140;
    module.patterns[0].at(2, 5, 6) = {49, 2, 0x30, 0x0C, 0x20};
    SongPtr song = loadSong(module);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->songLength, 3);
    EXPECT_EQ(song->restartPosition, 1);
    EXPECT_EQ(song->channelCount, 6);
    EXPECT_EQ(song->instrumentCount, 2);
    EXPECT_EQ(song->defaultSpeed, 5);
    EXPECT_EQ(song->defaultBpm, 140);
    EXPECT_EQ(song->flags, 1);
    EXPECT_EQ(song->defaultGlobalVolume, 64);
    EXPECT_EQ(song->patternCount, 4u);
    EXPECT_EQ(song->allocatedPatternCount, 4u);
    EXPECT_EQ(song->tickHandler != nullptr, true);
    // Cells lie row after row, one per channel: row 2, channel 5 of 6 is cell 2 x 6 + 5 = 17.
    const PatternCell& cell = song->patterns[0].cells[2 * 6 + 5];
    EXPECT_EQ(cell.note, 49);
    EXPECT_EQ(cell.instrument, 2);
    EXPECT_EQ(cell.volume, 0x30);
    EXPECT_EQ(cell.effect, 0x0C);
    EXPECT_EQ(cell.parameter, 0x20);
    // Missing patterns 2 and 3: 64 empty rows.
    for (int p : {2, 3}) {
        ASSERT_EQ(song->patterns[p].rows, 64u);
        for (uint32_t r = 0; r < 64; ++r)
            for (int c = 0; c < 6; ++c) EXPECT_EQ(RowCells(song->patterns[p], r, 6)[c].note, 0);
    }
}

struct CellCase {
    const char* name;
    std::vector<uint8_t> packed;  // one cell
    PatternCell expected;
};

class PackedCell : public testing::TestWithParam<CellCase> {};

// The pattern is one row of one channel, so the packed bytes are exactly one cell and whatever
// they leave out has to come out as zero.
TEST_P(PackedCell, UnpacksToTheCell) {
    XmModule module = smallModule(1, 1);
    module.patterns[0].packedData = GetParam().packed;
    SongPtr song = loadSong(module);
    ASSERT_NE(song, nullptr);
    const PatternCell& cell = song->patterns[0].cells[0];
    const PatternCell& expected = GetParam().expected;
    EXPECT_EQ(cell.note, expected.note);
    EXPECT_EQ(cell.instrument, expected.instrument);
    EXPECT_EQ(cell.volume, expected.volume);
    EXPECT_EQ(cell.effect, expected.effect);
    EXPECT_EQ(cell.parameter, expected.parameter);
}

// A first byte with its high bit set is a mask whose bits 0 to 4 announce note, instrument,
// volume, effect and parameter. 0x89 is 0x80 + 1 + 8, so a note (60) and an effect (0x0B) follow
// and the rest are zero. Without the high bit the byte is itself the note and four more bytes
// follow. Two values change on loading: note 97 becomes 255, and an instrument above 128 becomes
// 0.
INSTANTIATE_TEST_SUITE_P(
    ModuleLoader, PackedCell,
    testing::Values(CellCase{"MaskWithoutBits", {0x80}, {0, 0, 0, 0, 0}},
                    CellCase{"PlainCellStartingWithZero", {0x00, 3, 0x40, 0x0F, 0x06}, {0, 3, 0x40, 0x0F, 0x06}},
                    CellCase{"PlainNote", {49, 1, 0x10, 0, 0}, {49, 1, 0x10, 0, 0}},
                    CellCase{"MaskNoteAndEffect", {0x89, 60, 0x0B}, {60, 0, 0, 0x0B, 0}},
                    CellCase{"KeyOff97Becomes255", {0x81, 97}, {255, 0, 0, 0, 0}},
                    CellCase{"Instrument129BecomesNone", {0x83, 10, 129}, {10, 0, 0, 0, 0}},
                    CellCase{"Instrument255BecomesNone", {0x82, 255}, {0, 0, 0, 0, 0}},
                    CellCase{"Instrument128Stays", {0x82, 128}, {0, 128, 0, 0, 0}}),
    [](const testing::TestParamInfo<CellCase>& info) { return info.param.name; });

TEST(ModuleLoader, PackedSizeZeroLeavesEmptyCellsWithTheHeaderRows) {
    XmModule module = smallModule(2, 48);
    // The packed data are given as present but of no bytes, while the header still declares 48
    // rows. The row count must come from the header, not from the data.
    module.patterns[0].packedData = std::vector<uint8_t>{};
    module.patterns.push_back(XmPattern{});
    module.patterns[1].rows = 2;
    module.patterns[1].at(1, 1, 2) = {13, 1, 0, 0, 0};
    module.orders = {0, 1};
    SongPtr song = loadSong(module);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->patterns[0].rows, 48u);
    for (uint32_t r = 0; r < 48; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(RowCells(song->patterns[0], r, 2)[c].note, 0);
    // The next pattern is read from where the empty one ended.
    EXPECT_EQ(song->patterns[1].cells[3].note, 13);
}

// A pattern header may declare 65,535 rows that a few bytes of data, or
// none, back; the song holds cells only for rows the file's data reaches.
struct HeldCellsCase {
    const char* name;
    std::vector<uint8_t> lastPatternData;  // the rest of the file
};
class HeldCells : public testing::TestWithParam<HeldCellsCase> {};

TEST_P(HeldCells, StayWithinTheFileSize) {
    XmModule module;
    module.channels = 32;
    // Together the headers declare 50 x 65,535 x 32 = 104,856,000 cells. All but the last pattern
    // have no data at all, so nearly none of these may be held.
    for (int p = 0; p < 50; ++p) {
        XmPattern pattern;
        pattern.rows = 65535;
        pattern.packedData = std::vector<uint8_t>{};
        module.patterns.push_back(pattern);
        module.orders.push_back(static_cast<uint8_t>(p));
    }
    module.patterns.back().packedData = GetParam().lastPatternData;
    const std::vector<uint8_t> bytes = writeXm(module);
    SongPtr song = loadSong(bytes);
    ASSERT_NE(song, nullptr);
    // The declared row count survives even though the cells behind it are not held; readers have
    // to go through RowCells instead of indexing the cells by row.
    EXPECT_EQ(song->patterns[49].rows, 65535u);
    // This compares a number of cells with a number of bytes: a packed cell takes at least one
    // byte, so the file's size bounds the cells its data can reach.
    EXPECT_LE(PatternCellsHeld(*song), bytes.size());
}

TEST(ModuleLoader, RowsPastTheFileEndReadAsEmpty) {
    XmModule module = smallModule(2, 1000, 0);
    // Three cells: 0x81 gives note 13, 0x83 gives note 25 with instrument 3, and 0x81 gives note
    // 37. With two channels the third cell opens row 1, and the file ends before that row's second
    // cell.
    module.patterns[0].packedData = std::vector<uint8_t>{0x81, 13, 0x83, 25, 3, 0x81, 37};
    SongPtr song = loadSong(module);
    ASSERT_NE(song, nullptr);
    const Pattern& pattern = song->patterns[0];
    ASSERT_EQ(pattern.rows, 1000u);
    EXPECT_EQ(RowCells(pattern, 0, 2)[0].note, 13);
    EXPECT_EQ(RowCells(pattern, 0, 2)[1].note, 25);
    EXPECT_EQ(RowCells(pattern, 0, 2)[1].instrument, 3);
    EXPECT_EQ(RowCells(pattern, 1, 2)[0].note, 37);
    // Row 1 is the half-filled row, 2 is the first without data, and 999 is the last one declared.
    // Channel 1 must read as empty in each of them.
    for (uint32_t r : {1u, 2u, 500u, 999u}) {
        const PatternCell& cell = RowCells(pattern, r, 2)[1];
        EXPECT_EQ(cell.note | cell.instrument | cell.volume | cell.effect | cell.parameter, 0) << "row " << r;
    }
}

// The file may end inside a cell: its missing fields read as zeros.
TEST(ModuleLoader, CellCutByTheFileEndTakesZerosForTheRest) {
    struct Case {
        std::vector<uint8_t> packed;
        PatternCell expected;  // the second cell
    };
    // The first cell, 0x81 13, is whole in each case. In the second, 0x9F promises all five fields
    // but only 25 and 3 are left; 49 2 is a plain cell lacking its last three bytes; and a lone
    // 0x9F has none of its fields.
    for (const Case& c : {Case{{0x81, 13, 0x9F, 25, 3}, {25, 3, 0, 0, 0}}, Case{{0x81, 13, 49, 2}, {49, 2, 0, 0, 0}},
                          Case{{0x81, 13, 0x9F}, {0, 0, 0, 0, 0}}}) {
        XmModule module = smallModule(2, 4, 0);
        module.patterns[0].packedData = c.packed;
        SongPtr song = loadSong(module);
        ASSERT_NE(song, nullptr);
        const PatternCell* row = RowCells(song->patterns[0], 0, 2);
        EXPECT_EQ(row[0].note, 13);
        const PatternCell& cell = row[1];
        EXPECT_EQ(std::vector<uint8_t>({cell.note, cell.instrument, cell.volume, cell.effect, cell.parameter}),
                  std::vector<uint8_t>({c.expected.note, c.expected.instrument, c.expected.volume, c.expected.effect,
                                        c.expected.parameter}))
            << "packed bytes: " << c.packed.size();
    }
}

// In the last case each 0x80 is a mask without bits, so 32 bytes make 32 empty cells: one full row
// of the 32 channels.
INSTANTIATE_TEST_SUITE_P(
    ModuleLoader, HeldCells,
    testing::Values(HeldCellsCase{"NoData", {}}, HeldCellsCase{"TwoCellsThenTheEnd", {0x81, 13, 0x81, 25}},
                    HeldCellsCase{"OneFullRowThenTheEnd", std::vector<uint8_t>(32, 0x80)}),
    [](const testing::TestParamInfo<HeldCellsCase>& info) { return info.param.name; });

TEST(ModuleLoader, WidensEightBitSamplesIntoTheHighByte) {
    XmSample sample;
    sample.sixteenBit = false;
    sample.data = {0, -1, 127, -128, 5};
    XmModule module = smallModule();
    module.instruments = {instrumentWith(sample)};
    SongPtr song = loadSong(module);
    ASSERT_NE(song, nullptr);
    const Sample& s = *song->instruments[0].samples[0];
    EXPECT_EQ(s.bits, 16);
    ASSERT_EQ(s.length, 5u);
    // Each value is multiplied by 256, which leaves the low byte zero. The ends still fit: -128
    // becomes -32,768 and 127 becomes 32,512.
    const int16_t expected[] = {0, -256, 127 * 256, -128 * 256, 5 * 256};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(s.data[k], expected[k]) << k;
}

TEST(ModuleLoader, HalvesSixteenBitLoopsAndGuardsTheLoopEnd) {
    XmSample sample = rampSample(1000, XmLoop::forward, 200, 500);  // 2000 bytes, loop 400 + 1000 bytes
    XmModule module = smallModule();
    module.instruments = {instrumentWith(sample)};
    SongPtr song = loadSong(module);
    ASSERT_NE(song, nullptr);
    const Sample& s = *song->instruments[0].samples[0];
    EXPECT_EQ(s.length, 1000u);
    EXPECT_EQ(s.loopStart, 200u);
    EXPECT_EQ(s.loopLength, 500u);
    EXPECT_EQ(s.loopMode, kForwardLoop);
    EXPECT_EQ(s.data[199], sample.data[199]);
    // The loop ends at 200 + 500 = 700. The mixer interpolates between a sample and the one after
    // it, so element 700 must hold the value the loop goes back to; otherwise each wrap would
    // blend in a value from outside the loop.
    EXPECT_EQ(s.data[700], s.data[200]);
    // The written values differ at these two places, so the match above can only come from the
    // loader having replaced element 700.
    EXPECT_NE(sample.data[700], sample.data[200]);
}

TEST(ModuleLoader, PingPongGuardRepeatsTheLastLoopValue) {
    XmSample sample = rampSample(100, XmLoop::pingPong, 10, 50);
    XmModule module = smallModule();
    module.instruments = {instrumentWith(sample)};
    SongPtr song = loadSong(module);
    const Sample& s = *song->instruments[0].samples[0];
    EXPECT_EQ(s.loopMode, kPingPongLoop);
    // The loop ends at 10 + 50 = 60. A ping-pong loop turns round there instead of jumping to its
    // start, so the value to blend towards is the last one inside, element 59.
    EXPECT_EQ(s.data[60], s.data[59]);
}

struct SampleLoopCase {
    const char* name;
    XmLoop loop;
    uint32_t loopStart, loopLength;  // samples, as written
    uint8_t mode;
    uint32_t expectedStart, expectedLength;
};

class SampleLoop : public testing::TestWithParam<SampleLoopCase> {};

// After loading, a sample without a loop has start 0 and its full length as loop length, so the
// loop fields describe a range inside the sample in either case.
TEST_P(SampleLoop, IsNormalised) {
    const SampleLoopCase& c = GetParam();
    XmModule module = smallModule();
    module.instruments = {instrumentWith(rampSample(300, c.loop, c.loopStart, c.loopLength))};
    SongPtr song = loadSong(module);
    ASSERT_NE(song, nullptr);
    const Sample& s = *song->instruments[0].samples[0];
    EXPECT_EQ(s.loopMode, c.mode);
    EXPECT_EQ(s.loopStart, c.expectedStart);
    EXPECT_EQ(s.loopLength, c.expectedLength);
}

// The sample has 300 values. A loop from 100 over 5000 is cut at the end, leaving 300 - 100 = 200.
// A start of 400 leaves nothing to repeat, so the loop is dropped, just as with a loop length of
// zero.
INSTANTIATE_TEST_SUITE_P(
    ModuleLoader, SampleLoop,
    testing::Values(SampleLoopCase{"NoLoopCoversTheSample", XmLoop::none, 50, 20, kNoLoop, 0, 300},
                    SampleLoopCase{"LoopLengthZeroPlaysWithoutLoop", XmLoop::forward, 50, 0, kNoLoop, 0, 300},
                    SampleLoopCase{"ForwardLoop", XmLoop::forward, 50, 20, kForwardLoop, 50, 20},
                    SampleLoopCase{"LoopEndPastTheSampleIsCut", XmLoop::forward, 100, 5000, kForwardLoop, 100, 200},
                    SampleLoopCase{"LoopStartPastTheSampleDropsTheLoop", XmLoop::pingPong, 400, 10, kNoLoop, 0, 300}),
    [](const testing::TestParamInfo<SampleLoopCase>& info) { return info.param.name; });

TEST(ModuleLoader, InstrumentWithoutSamplesHasSixteenEmptySlots) {
    XmModule module = smallModule(4, 16, 3);
    module.instruments[1].samples.clear();
    SongPtr song = loadSong(module);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->instruments[1].sampleCount, 0u);
    // Unused slots point to the one shared empty sample instead of being null, so a slot can be
    // followed without a null test. The same holds for slots beyond the samples an instrument does
    // have, as the last check shows.
    for (Sample* slot : song->instruments[1].samples) EXPECT_EQ(slot, &emptySample);
    // The header size alone placed the next instrument.
    EXPECT_EQ(song->instruments[2].sampleCount, 1u);
    EXPECT_EQ(song->instruments[2].samples[0]->length, 4000u);
    EXPECT_EQ(song->instruments[0].samples[1], &emptySample);
}

// Byte offset of the instrument count in the module file, a 16-bit number.
constexpr size_t kInstrumentCountField = 72;

// Overwrites a 16-bit field in place, low byte first as the module format stores its numbers. Both
// bytes must already exist: the vector is not grown.
void putU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// From the file's end on every instrument header reads as zeros: the rest of
// the declared count are empty instruments, not held.
TEST(ModuleLoader, InstrumentsPastTheFileEndAreEmptyAndNotHeld) {
    std::vector<uint8_t> bytes = writeXm(smallModule(2, 4, 1));
    putU16(bytes, kInstrumentCountField, 32767);
    SongPtr song = loadSong(bytes);
    ASSERT_NE(song, nullptr);
    // The song keeps the declared count apart from the number of instruments it really holds, so
    // the array must not be indexed up to instrumentCount; InstrumentAt covers the difference.
    EXPECT_EQ(song->instrumentCount, 32767);
    EXPECT_EQ(song->heldInstrumentCount, 1);
    EXPECT_EQ(InstrumentAt(*song, 0).samples[0]->length, 4000u);
    // The list tries both sides of each limit: -1 and 32767 lie outside the declared count, 1 is
    // the first instrument not held and 32766 the last one declared. Comparing addresses shows
    // that they share one empty instrument.
    for (int i : {-1, 1, 2, 32766, 32767}) EXPECT_EQ(&InstrumentAt(*song, i), &emptyInstrument) << "instrument " << i;
}

// An instrument header of size 0 leaves the reading at its start: the next
// instrument reads the same bytes, inside the file, and is held.
TEST(ModuleLoader, InstrumentHeaderOfSizeZeroIsReadAgainForTheNext) {
    XmModule module = smallModule(2, 4, 0);
    // Written without instruments, the file ends where the first instrument would begin, so its
    // size is that header's offset.
    const size_t instrumentStart = writeXm(module).size();
    module.instruments = {XmInstrument{}};
    std::vector<uint8_t> bytes = writeXm(module);
    // An instrument header opens with its own size in four bytes, and the reading moves on by that
    // size.
    for (int k = 0; k < 4; ++k) bytes[instrumentStart + k] = 0;
    putU16(bytes, kInstrumentCountField, 3);
    SongPtr song = loadSong(bytes);
    ASSERT_NE(song, nullptr);
    // The reading never reaches the end of the file, so all three count as held, unlike
    // instruments that start past it.
    EXPECT_EQ(song->heldInstrumentCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(InstrumentAt(*song, i).samples[0], &emptySample) << "instrument " << i;
}

TEST(ModuleLoader, EnvelopesAndFadeout) {
    XmModule module = smallModule();
    XmInstrument& instrument = module.instruments[0];
    instrument.volumeEnvelope.points = {{0, 64}, {10, 32}, {20, 0}};
    instrument.volumeEnvelope.type = kEnvelopeOn | kEnvelopeSustain;
    instrument.volumeEnvelope.sustain = 1;
    // An envelope of a single point has nothing to move between, so the loader turns it off
    // although its type says on.
    instrument.panningEnvelope.points = {{0, 32}};
    instrument.panningEnvelope.type = kEnvelopeOn;
    // Twice 0x8001 is 0x10002, of which 16 bits keep 2.
    instrument.fadeout = 0x8001;
    instrument.keymap[10] = 3;
    SongPtr song = loadSong(module);
    ASSERT_NE(song, nullptr);
    const Instrument& loaded = song->instruments[0];
    EXPECT_EQ(loaded.volPointCount, 3);
    EXPECT_EQ(loaded.volumePoints[1].x, 10);
    EXPECT_EQ(loaded.volumePoints[1].y, 32);
    EXPECT_EQ(loaded.volType, kEnvelopeOn | kEnvelopeSustain);
    EXPECT_EQ(loaded.panType, 0);  // one point only
    EXPECT_EQ(loaded.fadeout, 2);  // doubled in 16 bits
    EXPECT_EQ(loaded.keymap[10], 3);
}

TEST(ModuleLoader, DeltaDecodesFileData) {
    XmSample sample;
    // Neighbours this far apart make the stored differences overflow: from -1000 to 32,767 is
    // 33,767, which 16 bits hold as -31,769. Adding it back must wrap in the same way to give
    // 32,767.
    sample.data = {1000, -1000, 32767, -32768, 0};
    XmModule module = smallModule();
    module.instruments = {instrumentWith(sample)};
    SongPtr song = loadSong(module);
    const Sample& s = *song->instruments[0].samples[0];
    for (int k = 0; k < 5; ++k) EXPECT_EQ(s.data[k], sample.data[k]);
    // Element 5 lies just past the five samples; the buffer is longer than the sample so that the
    // mixer can read the value after the last one.
    EXPECT_EQ(s.data[5], 0);  // the spare elements stay zero
}

// What one call of the sample-load callback was asked for; the indices count from 0.
struct LoadCall {
    uint32_t byteCount;
    int bits, instrument, sample;
};
std::vector<LoadCall> loadCalls;

// Stands in for a host that supplies the samples itself. The byte count is the size in the file,
// before 8-bit data are widened, so an 8-bit sample is filled byte by byte. It returns 0, with
// which the load goes through.
int recordingLoad(void* buffer, uint32_t byteCount, int bits, int instrumentIndex, int sampleIndex) {
    loadCalls.push_back({byteCount, bits, instrumentIndex, sampleIndex});
    // Plain values, not deltas: 10, 10, 10, ...
    if (bits == 16) {
        auto* out = static_cast<int16_t*>(buffer);
        for (uint32_t k = 0; k < byteCount / 2; ++k) out[k] = 10;
    } else {
        std::memset(buffer, 3, byteCount);
    }
    return 0;
}

TEST(ModuleLoader, SampleLoadCallbackSkipsFileBytesWithoutDeltaDecoding) {
    XmModule module = smallModule(4, 16, 2);
    XmSample eightBit;
    eightBit.sixteenBit = false;
    eightBit.data = {1, 2, 3};
    // Instrument 1 now has a 16-bit sample, this 8-bit one and, below, an empty one. The calls
    // therefore come as instrument 0 sample 0, instrument 1 samples 0 and 1, then instrument 2
    // sample 0.
    module.instruments[1].samples.push_back(eightBit);
    XmSample empty;
    module.instruments[1].samples.push_back(empty);
    module.instruments.push_back(instrumentWith(rampSample(10)));
    loadCalls.clear();
    SongPtr song = loadSong(module, recordingLoad);
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(loadCalls.size(), 4u);  // the sample of length 0 is not asked for
    EXPECT_EQ(loadCalls[0].byteCount, 8000u);
    EXPECT_EQ(loadCalls[0].bits, 16);
    EXPECT_EQ(loadCalls[2].byteCount, 3u);
    EXPECT_EQ(loadCalls[2].bits, 8);
    EXPECT_EQ(loadCalls[2].instrument, 1);
    EXPECT_EQ(loadCalls[2].sample, 1);
    EXPECT_EQ(loadCalls[3].instrument, 2);
    // Taken as deltas, the tens would add up to 10, 20, 30 and so on; an unchanged 10 at the far
    // end shows that no sum was made.
    EXPECT_EQ(song->instruments[0].samples[0]->data[3999], 10);
    // The 8-bit data are still widened after the callback: 3 becomes 768.
    EXPECT_EQ(song->instruments[1].samples[1]->data[2], 3 * 256);
    // Skipping the file's bytes kept the last instrument in place.
    EXPECT_EQ(song->instruments[2].samples[0]->length, 10u);
}

std::vector<int> readyBytes;
// Packs both numbers into one for easy comparison: the bits stay below 100, so 8000 bytes at 16
// bits read as 800,016.
void recordingReady(const int16_t*, uint32_t byteCount, int bits, int, int) {
    readyBytes.push_back(static_cast<int>(byteCount) * 100 + bits);
}

TEST(ModuleLoader, SampleReadyReportsSixteenBitSizes) {
    XmModule module = smallModule();
    XmSample eightBit;
    eightBit.sixteenBit = false;
    eightBit.data = {1, 2, 3};
    module.instruments[0].samples.push_back(eightBit);
    readyBytes.clear();
    SongPtr song = loadSong(writeXm(module), nullptr, recordingReady);
    ASSERT_NE(song, nullptr);
    // Three 8-bit values are reported as 6 bytes of 16 bits: this callback runs after the
    // widening, whereas the load callback sees the size in the file.
    EXPECT_EQ(readyBytes, (std::vector<int>{8000 * 100 + 16, 6 * 100 + 16}));
}

TEST(ModuleLoader, RejectsWhatIsNotAnExtendedModule) {
    std::vector<uint8_t> bytes = writeXm(smallModule());
    // Byte 9 is the capital M of the opening text "Extended Module: ", so a change of case alone
    // is enough to be refused.
    bytes[9] = 'm';
    EXPECT_EQ(loadSong(bytes), nullptr);
    EXPECT_EQ(loadSong(std::vector<uint8_t>{}), nullptr);
}

TEST(ModuleLoader, RejectsInstrumentsWithMoreThanSixteenSamples) {
    XmModule module = smallModule(4, 16, 2);
    module.instruments[1].samples.assign(16, rampSample(10));
    EXPECT_NE(loadSong(module), nullptr);
    // Only the count in the header changes; the module still carries sixteen samples, which the
    // load just before showed to be acceptable. Seventeen would overrun the instrument's sixteen
    // slots.
    module.instruments[1].declaredSampleCount = 17;
    EXPECT_EQ(loadSong(module), nullptr);
    // The message counts instruments from 1, so index 1 is reported as instrument 2.
    EXPECT_EQ(LastSongLoadError(), "instrument 2 has 17 samples (at most 16)");
}

TEST(ModuleLoader, RejectsModulesBeyondThePlayersTables) {
    XmModule module = smallModule(33);
    EXPECT_EQ(loadSong(module), nullptr);
    module.channels = 32;
    EXPECT_NE(loadSong(module), nullptr);
    std::vector<uint8_t> bytes = writeXm(smallModule());
    // Bytes 64 and 65 hold the song length, low byte first: 1 + 256 = 257, one more than the 256
    // entries of the format's order table.
    bytes[64] = 0x01;  // song length 257
    bytes[65] = 0x01;
    EXPECT_EQ(loadSong(bytes), nullptr);
    module = smallModule();
    // A tick's length is found by dividing by the BPM (882 samples at 125, 441 at 250), so zero
    // has to be refused at loading.
    module.bpm = 0;
    EXPECT_EQ(loadSong(module), nullptr);
}

// A host callback that reports success and leaves the buffer as it is, enough for tests that look
// only at sizes.
int supplyNothing(void*, uint32_t, int, int, int) { return 0; }

struct SampleSizeCase {
    const char* name;
    // Bytes of sample data really in the file, and the size its sample header claims.
    uint32_t written, declared;
    SampleLoadCallback sampleLoad;
    bool loads;
};

class SampleSize : public testing::TestWithParam<SampleSizeCase> {};

// Sample buffers are sized from the headers: a size the file cannot back is
// refused before anything is allocated for it, whether the data are read from
// the file or supplied by the host in place of the file's bytes.
TEST_P(SampleSize, IsHeldToWhatTheFileHolds) {
    // The samples here are 8-bit: the declared byte count is also the length expected in samples.
    const SampleSizeCase& c = GetParam();
    SongPtr song = loadSong(moduleEndingInSample(c.written, c.declared), c.sampleLoad);
    EXPECT_EQ(song != nullptr, c.loads);
    if (song != nullptr) {
        EXPECT_EQ(song->instruments[0].samples[0]->length, c.declared);
        EXPECT_EQ(LastSongLoadError(), "");
    } else {
        // The refusal must name the declared size, which tells it apart from a load that failed
        // for some other reason.
        EXPECT_NE(LastSongLoadError().find(std::to_string(c.declared) + " bytes of sample data"), std::string::npos)
            << LastSongLoadError();
    }
}

// The second case is the tight limit: one byte more than the file holds is already too much.
INSTANTIATE_TEST_SUITE_P(
    ModuleLoader, SampleSize,
    testing::Values(SampleSizeCase{"AllThere", 1000, 1000, nullptr, true},
                    SampleSizeCase{"OneByteShort", 1000, 1001, nullptr, false},
                    SampleSizeCase{"HugeSampleInATinyFile", 16, 1u << 24, nullptr, false},
                    SampleSizeCase{"SuppliedByTheHost", 1000, 1000, supplyNothing, true},
                    // The host supplies the data, but the file still holds
                    // the placeholder bytes that are skipped for it.
                    SampleSizeCase{"SuppliedByTheHostBeyondTheFile", 16, 1u << 20, supplyNothing, false}),
    [](const testing::TestParamInfo<SampleSizeCase>& info) { return info.param.name; });

// An instrument header may point back into the file: the bytes one
// sample's data took cannot back another's.
TEST(ModuleLoader, NoFileByteBacksTwoSamples) {
    std::vector<uint8_t> bytes = writeXm(smallModule(1, 4, 3));
    ASSERT_NE(loadSong(bytes), nullptr);
    // The last instrument's header size sends its sample header read back to
    // the one before it, whose 8000 bytes of data end where the last
    // instrument starts; 97 more instruments go round the same loop.
    constexpr uint32_t kInstrumentBytes = 263 + 40 + 8000;
    const size_t last = bytes.size() - kInstrumentBytes;
    // The header size is added in 32 bits, so minus 8040 wraps to a huge number that moves the
    // reading back by 40 + 8000 bytes. That is the previous sample header; after its 8000 bytes
    // the reading stands at the last instrument again.
    const uint32_t back = static_cast<uint32_t>(-static_cast<int64_t>(40 + 8000));
    for (int k = 0; k < 4; ++k) bytes[last + k] = static_cast<uint8_t>(back >> (8 * k));
    // Three instruments are written and 100 declared. Each further round would claim a buffer for
    // the same 8000 bytes, so a small file could ask for memory without limit if bytes could be
    // counted twice.
    bytes[72] = 100;  // instruments
    EXPECT_EQ(loadSong(bytes), nullptr);
}

TEST(ModuleLoader, CallbacksAreAllOrNothing) {
    // One missing callback drops the whole set: even open, which was given, reads back as null.
    // The loader can thus rely on having either all five or none.
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, nullptr, ModuleTell);
    EXPECT_FALSE(HaveFileCallbacks());
    EXPECT_EQ(FileCallbacks().open, nullptr);
    const std::vector<uint8_t> bytes = writeXm(smallModule());
    // A valid module is in place, so CreateSong can fail only for want of the callbacks.
    SetModuleBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(CreateSong("", nullptr, nullptr), nullptr);
    EXPECT_FALSE(StartSong(nullptr));
    // Puts the full set back, since later tests in the same process load through it.
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    EXPECT_TRUE(HaveFileCallbacks());
    EXPECT_FALSE(FreeSong(nullptr));
}

// A module with everything the loader reads: envelopes, 8- and 16-bit
// samples, loops, several patterns and instruments.
std::vector<uint8_t> richModule() {
    XmModule module = smallModule(8, 32, 3);
    module.orders = {0, 1, 0, 2};
    module.patterns.resize(3);
    module.patterns[1].rows = 20;
    // Spreads the fields over their ranges: notes run from 1 to 97 and so include the key-off,
    // instruments from 0 to 3, and the parameter reaches 19 x 13 = 247, still within a byte.
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 8; ++c) module.patterns[1].at(r, c, 8) = {uint8_t(1 + (r * 8 + c) % 97), uint8_t(c % 4), uint8_t(0x10 + r), uint8_t(c), uint8_t(r * 13)};
    XmSample eightBit;
    eightBit.sixteenBit = false;
    eightBit.data = {1, 2, 3, 4, 5, 6, 7, 8};
    eightBit.loop = XmLoop::pingPong;
    eightBit.loopStart = 2;
    eightBit.loopLength = 4;
    module.instruments[1].samples.push_back(eightBit);
    module.instruments[2].volumeEnvelope.points = {{0, 64}, {4, 0}, {8, 64}};
    module.instruments[2].volumeEnvelope.type = 7;
    // The loop end is an index into the points, not a time: 2 is the last of the three.
    module.instruments[2].volumeEnvelope.loopEnd = 2;
    return writeXm(module);
}

TEST(ModuleLoader, TruncatedModulesLoadOrFailWithoutFaults) {
    const std::vector<uint8_t> full = richModule();
    ASSERT_NE(loadSong(full), nullptr);
    int loaded = 0;
    // The step grows with the length: every cut up to 16 bytes is tried, then every second, and
    // around 1600 bytes about every hundredth. Cuts are densest in the headers while the number of
    // loads stays small.
    for (size_t length = 0; length < full.size(); length += 1 + length / 16) {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(length));
        SongPtr song = loadSong(cut);
        if (song == nullptr) continue;
        ++loaded;
        // A loaded song is also played, since a bad index or size kept by the loader may do harm
        // only once the mixer follows it.
        startQuietly(song.get());
        for (int k = 0; k < 4; ++k) PumpAudio();
    }
    // Either outcome is allowed for a single cut, so this makes sure the playing part was reached
    // at all.
    EXPECT_GT(loaded, 0);
}

TEST(ModuleLoader, GarbledModulesLoadOrFailWithoutFaults) {
    const std::vector<uint8_t> full = richModule();
    // The fixed seed makes every run try the same 300 modules, so a failure can be repeated.
    std::mt19937 random(1234);
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = full;
        const int flips = 1 + round % 8;
        // The first 17 bytes, the identifying text, are left alone; a change there would have the
        // module refused before anything else is read.
        for (int f = 0; f < flips; ++f) bytes[17 + random() % (bytes.size() - 17)] = static_cast<uint8_t>(random());
        SongPtr song = loadSong(bytes);
        if (song == nullptr) continue;
        ++loaded;
        startQuietly(song.get());
        for (int k = 0; k < 3; ++k) {
            PumpAudio();
            // Takes the whole queue of eight blocks of 1024 samples, so that the next pump has to
            // mix eight new ones. Without it the later pumps would find nothing to fill.
            ConsumeAudio(8192, nullptr);
        }
    }
    // More than a third must load; otherwise the rounds would mostly test refusals and hardly any
    // playing.
    EXPECT_GT(loaded, 100);
}

}  // namespace
