/*
 * Feeds one small song text through readSong and checks what it becomes: module fields and synth
 * patches, pattern cells, the bytes that writeXm packs and the sounds that compileSong renders.
 * The fault tests edit the same text in one place and expect a message with the right file name
 * and line. Both the fault table and the packed bytes are tied to that text, so a line added to it
 * shifts the expected line numbers, and a changed cell in the first pattern alters the expected
 * bytes. Two last tests give the reader texts with nothing usable in them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song_compiler.h"
#include "song_reader.h"

namespace {

// Two channels, two instruments (one looped), three patterns.
const char* const kSmallSong = R"(# a comment line
song tiny
channels drums lead
speed 5
tempo 130
restart 1

instrument thump   # one-shot
  volume 50
  layer sine hz=60 decay=0.05
  sound length=0.1
end

instrument tone
  panning 100
  fadeout 300
  vibrato square 10 4 20
  envelope volume 0:0 8:64 20:40 sustain 2
  envelope panning 0:32 10:48 loop 0 1
  layer saw voices=3 detune=10 filter=lowpass cutoff=2000 q=1.5
  sound length=0.5 loop=0.2
end

pattern beat rows 8
  columns drums every 4
  00 | C-4 thump v64 ...
  02 | C#3 ... d4
  06 | C-3 thump
end

pattern tune rows 8 from beat
  columns lead
  01 | A-4 tone v32 447
  05 | === ... p3 E91
end

pattern tune-2 rows 8 from tune
  clear drums
  columns drums
  07 | ... ... ... F06
end

order beat tune
order tune-2
)";

// The second argument is the name that the fault messages begin with.
SongReading read(const std::string& text) { return readSong(text, "song.txt"); }

TEST(SongText, ReadsTheHeaderInstrumentsAndOrder) {
    const SongReading reading = read(kSmallSong);
    // The message after << is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(reading.errors.empty()) << reading.errors.front();
    const XmModule& m = reading.song.module;
    EXPECT_EQ(m.name, "tiny");
    EXPECT_EQ(m.channels, 2);
    EXPECT_EQ(m.speed, 5);
    EXPECT_EQ(m.bpm, 130);
    EXPECT_EQ(m.restartPosition, 1);
    EXPECT_EQ(m.flags, 1);
    // Orders are pattern indices in order of definition, and the two order lines join into one
    // list.
    EXPECT_EQ(m.orders, (std::vector<uint8_t>{0, 1, 2}));
    ASSERT_EQ(m.instruments.size(), 2u);
    const XmInstrument& thump = m.instruments[0];
    EXPECT_EQ(thump.samples.front().volume, 50);
    EXPECT_EQ(thump.samples.front().loop, XmLoop::none);
    EXPECT_TRUE(thump.samples.front().zeroFilled);
    // Note and finetune make C-4, normally 8363 Hz, play the sample near 44100 Hz: 8363 * 2^((29 -
    // 28/128) / 12) is about 44092.
    EXPECT_EQ(thump.samples.front().finetune, -28);
    EXPECT_EQ(thump.samples.front().relativeNote, 29);
    const XmInstrument& tone = m.instruments[1];
    EXPECT_EQ(tone.samples.front().panning, 100);
    EXPECT_EQ(tone.samples.front().loop, XmLoop::forward);
    EXPECT_EQ(tone.fadeout, 300);
    // The vibrato line gives shape, sweep, depth and rate in that order, with square stored as 1.
    EXPECT_EQ(tone.vibratoType, 1);
    EXPECT_EQ(tone.vibratoSweep, 10);
    EXPECT_EQ(tone.vibratoDepth, 4);
    EXPECT_EQ(tone.vibratoRate, 20);
    using Points = std::vector<std::pair<uint16_t, uint16_t>>;
    EXPECT_EQ(tone.volumeEnvelope.points, (Points{{0, 0}, {8, 64}, {20, 40}}));
    // Bit 1 turns an envelope on, 2 adds a sustain point and 4 a loop. Sustain and loop numbers
    // index the points from 0, so sustain 2 is the point 20:40.
    EXPECT_EQ(tone.volumeEnvelope.type, 1 | 2);
    EXPECT_EQ(tone.volumeEnvelope.sustain, 2);
    EXPECT_EQ(tone.panningEnvelope.type, 1 | 4);
    EXPECT_EQ(tone.panningEnvelope.loopStart, 0);
    EXPECT_EQ(tone.panningEnvelope.loopEnd, 1);
    ASSERT_EQ(reading.song.patches.size(), 2u);
    // Patches stand in the same order as the instruments, so patch 1 belongs to tone.
    const SynthLayer& saw = reading.song.patches[1].layers.front();
    EXPECT_EQ(saw.source, SynthSource::saw);
    EXPECT_EQ(saw.voices, 3);
    EXPECT_EQ(saw.filter, SynthFilter::lowpass);
    EXPECT_DOUBLE_EQ(saw.q, 1.5);
    EXPECT_DOUBLE_EQ(reading.song.patches[1].loop, 0.2);
}

TEST(SongText, WritesCellsRepeatsCopiesAndClears) {
    const SongReading reading = read(kSmallSong);
    ASSERT_TRUE(reading.errors.empty()) << reading.errors.front();
    const std::vector<XmPattern>& p = reading.song.module.patterns;
    ASSERT_EQ(p.size(), 3u);
    auto cell = [&](int pattern, int row, int channel) {
        // Cells lie row by row with the song's two channels side by side, so row 5 of the lead is
        // index 5 * 2 + 1 = 11.
        const XmCell c = p[pattern].cells.at(static_cast<size_t>(row) * 2 + channel);
        return std::vector<int>{c.note, c.instrument, c.volume, c.effect, c.parameter};
    };
    using Cell = std::vector<int>;
    // "every 4" writes rows 0 and 2 again at 4 and 6; row 6 is then written over.
    for (int row : {0, 4}) EXPECT_EQ(cell(0, row, 0), (Cell{49, 1, 0x10 + 64, 0, 0})) << row;
    // Notes count from 1 at C-0, so C#3 is 3 * 12 + 2 = 38. The volume command d4 becomes 0x64:
    // the letter picks the high digit, the 4 is the low one.
    EXPECT_EQ(cell(0, 2, 0), (Cell{38, 0, 0x64, 0, 0}));
    // Row 06 replaces the whole repeated cell: the 0x64 copied from row 2 is gone although row 06
    // names no volume.
    EXPECT_EQ(cell(0, 6, 0), (Cell{37, 1, 0, 0, 0}));
    EXPECT_EQ(cell(0, 1, 0), (Cell{0, 0, 0, 0, 0}));
    // "from beat" keeps the drums and adds the lead.
    EXPECT_EQ(cell(1, 4, 0), cell(0, 4, 0));
    // A-4 is 4 * 12 + 10 = 58, and 447 splits into effect 4 and parameter 0x47.
    EXPECT_EQ(cell(1, 1, 1), (Cell{58, 2, 0x10 + 32, 4, 0x47}));
    // Key off is note 97, one past the 96 notes of eight octaves. Effect letters go on from 9 as
    // hex digits, so E is 14.
    EXPECT_EQ(cell(1, 5, 1), (Cell{97, 0, 0xC3, 14, 0x91}));
    // "clear drums" then one new drum cell; the lead stays.
    EXPECT_EQ(cell(2, 0, 0), (Cell{0, 0, 0, 0, 0}));
    EXPECT_EQ(cell(2, 7, 0), (Cell{0, 0, 0, 15, 0x06}));
    EXPECT_EQ(cell(2, 1, 1), cell(1, 1, 1));
}

TEST(SongText, PacksThePatternsAsTheModuleWritesThem) {
    const SongReading reading = read(kSmallSong);
    ASSERT_TRUE(reading.errors.empty()) << reading.errors.front();
    const std::vector<uint8_t> bytes = writeXm(reading.song.module);
    // The first pattern follows the 60-byte header, its 256-byte order
    // table and the rest of the header (276 bytes from offset 60), and its
    // own 9-byte header.
    const size_t at = 60 + 276;
    ASSERT_GT(bytes.size(), at + 9);
    // Both fields are little-endian and follow a 4-byte header length and a packing type byte.
    const uint16_t rows = bytes[at + 5] | bytes[at + 6] << 8;
    const uint16_t packedSize = bytes[at + 7] | bytes[at + 8] << 8;
    EXPECT_EQ(rows, 8);
    // A packed cell opens with 0x80 plus a bit for each field that follows: 1 note, 2 instrument,
    // 4 volume. So 0x87 has three bytes after it, 0x85 skips the instrument, and an empty cell is
    // a lone 0x80.
    const std::vector<uint8_t> expected = {
        0x87, 49, 1, 0x50, 0x80,     // row 0: note, instrument, volume; empty lead
        0x80, 0x80,                  // row 1
        0x85, 38, 0x64, 0x80,        // row 2: note and volume slide
        0x80, 0x80,                  // row 3
        0x87, 49, 1, 0x50, 0x80,     // rows 4-5 repeat 0-1
        0x80, 0x80,
        0x83, 37, 1, 0x80,           // row 6: its own note and instrument
        0x80, 0x80,
    };
    // Must hold before the slice below, which a wrong size could carry into other data or past the
    // end.
    ASSERT_EQ(packedSize, expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at + 9, bytes.begin() + at + 9 + packedSize), expected);
}

// Rendering twice from one reading must agree, so compileSong may not depend on anything that
// changes between calls, such as a random state carried over.
TEST(SongText, CompilesToTheSameBytesEveryTime) {
    const SongReading reading = read(kSmallSong);
    ASSERT_TRUE(reading.errors.empty()) << reading.errors.front();
    const CompiledSong first = compileSong(reading.song);
    const CompiledSong second = compileSong(reading.song);
    EXPECT_EQ(writeXm(first.module), writeXm(second.module));
    EXPECT_EQ(first.sounds, second.sounds);
    ASSERT_EQ(first.sounds.size(), 2u);
    // 0.1 s at 44100 samples a second.
    EXPECT_EQ(first.sounds[0].size(), 4410u);
    const XmSample& tone = first.module.instruments[1].samples.front();
    EXPECT_EQ(tone.data.size(), first.sounds[1].size());
    EXPECT_GT(tone.loopLength, 0u);
    // The loop runs to the last sample, so no tail is left after it.
    EXPECT_EQ(tone.loopStart + tone.loopLength, tone.data.size());
}

// One edit to the small song and the message it must cause. Only the first occurrence of replace
// is changed, so it has to be long enough to hit the intended line: a bare "tune-2" would hit the
// pattern statement before the order.
struct Fault {
    const char* name;
    std::string replace, with;  // in the small song
    std::string message;        // expected, with its file and line
};

class SongTextFault : public testing::TestWithParam<Fault> {};

TEST_P(SongTextFault, NamesTheFileAndLine) {
    const Fault& fault = GetParam();
    std::string text = kSmallSong;
    const size_t at = text.find(fault.replace);
    ASSERT_NE(at, std::string::npos) << fault.replace;
    text.replace(at, fault.replace.size(), fault.with);
    const SongReading reading = read(text);
    ASSERT_FALSE(reading.errors.empty());
    // Only the first message is compared, because one broken line can lead to further faults.
    EXPECT_EQ(reading.errors.front(), fault.message);
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += text;
    return out;
}

const Fault kFaults[] = {
    {"BadNote", "C#3 ...", "H-3 ...", "song.txt:27: bad note 'H-3' (write C-4, C#4, === for key off, or ...)"},
    {"NoSharpOfE", "C#3 ...", "E#3 ...", "song.txt:27: bad note 'E#3' (write C-4, C#4, === for key off, or ...)"},
    {"UnknownInstrument", "A-4 tone", "A-4 tune", "song.txt:33: unknown instrument 'tune'"},
    {"BadVolume", "v32", "v65",
     "song.txt:33: bad volume 'v65' (write v00-v64, or a command letter and a hex digit)"},
    {"BadEffect", "E91", "E9G",
     "song.txt:34: bad effect 'E9G' (write the effect's digit or letter and two hex digits)"},
    {"TooManyColumns", "447", "447 x", "song.txt:33: a cell has at most four columns (note, instrument, volume, effect), not 5"},
    {"MissingPatternInOrder", "order tune-2", "order tune-3", "song.txt:44: unknown pattern 'tune-3'"},
    {"MissingPatternToCopy", "from tune", "from tuna", "song.txt:37: unknown pattern 'tuna'"},
    {"RowPastThePattern", "02 | C#3", "08 | C#3", "song.txt:27: bad row '08' (0-7)"},
    {"RowsOutOfOrder", "02 | C#3", "00 | C#3", "song.txt:27: row 00 comes after row 0"},
    {"CellsForColumns", "01 | A-4 tone v32 447", "01 | A-4 tone v32 447 | C-4",
     "song.txt:33: row 01 has 2 cells for 1 columns"},
    {"UnknownChannel", "clear drums", "clear drum", "song.txt:38: unknown channel 'drum'"},
    {"ChannelTwice", "  columns lead\n  01", "  columns lead lead\n  01",
     "song.txt:32: channel 'lead' is written twice in pattern 'tune'"},
    {"UnknownLayerSetting", "detune=10", "detuned=10", "song.txt:20: unknown layer setting 'detuned'"},
    {"SettingOutOfRange", "q=1.5", "q=0", "song.txt:20: bad value '0' of q (0.05-100)"},
    {"SettingNotANumber", "length=0.5", "length=half", "song.txt:21: bad value 'half' of length (0.001-60)"},
    {"UnknownSource", "layer saw", "layer sawtooth", "song.txt:20: unknown layer source 'sawtooth'"},
    {"BadEnvelopePoint", "8:64", "8:65", "song.txt:18: bad envelope point '8:65' (write TICK:VALUE, value 0-64)"},
    {"PatternWithoutEnd", "F06\nend", "F06\n", "song.txt:43: pattern 'tune-2' (line 37) has no end"},
    {"PatternWithoutEndAtTheEnd", "F06\nend\n\norder beat tune\norder tune-2\n", "F06\n",
     "song.txt:40: pattern 'tune-2' (line 37) has no end"},
    {"RestartPastTheEnd", "restart 1", "restart 3", "song.txt:6: restart is past the end of the order list"},
    // With the two orders before it, the 255th name on the line would be the 257th order.
    {"OrdersPastTheTable", "order tune-2", "order" + repeated(" tune-2", 300), "song.txt:44: at most 256 orders"},
};

// GoogleTest puts this name into the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, SongTextFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST(SongText, ASongWithoutStatementsIsAFault) {
    for (const char* text : {"", "# only a comment\n\n"}) {
        // These faults concern the song as a whole, so they carry no line number.
        EXPECT_EQ(read(text).errors, (std::vector<std::string>{"song.txt: the song has no order list",
                                                                "song.txt: the song names no channels"}))
            << text;
    }
}

TEST(SongText, AFileOfGarbageGivesTwentyFaultsAndTheirCount) {
    const std::vector<std::string> errors = read(repeated("garbage\n", 100)).errors;
    // Twenty messages are kept, and one last entry counts the rest.
    ASSERT_EQ(errors.size(), 21u);
    EXPECT_EQ(errors.front(), "song.txt:1: unknown statement 'garbage' (or its values are missing)");
    EXPECT_EQ(errors[19], "song.txt:20: unknown statement 'garbage' (or its values are missing)");
    // 80 lines more, and the missing order list and channels.
    EXPECT_EQ(errors.back(), "… and 82 more");
}

}  // namespace
