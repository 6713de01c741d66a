/*
 * Writes a four-pattern XM song cell by cell and pairs it with the sounds its instruments play.
 * buildDemoMusic first sets the module's size, tempo and instruments, then passes one Arranger
 * through drums, bass, harmony, melody and effects for each pattern; the pattern number picks the
 * chord and which parts join in. No two of these parts write the same field of the same cell, so
 * their order is free. The instrument constants, the instrument list and the returned sounds must
 * keep one common order.
 */
#include "demo_music.h"

#include "demo_instruments.h"

namespace {
constexpr int kChannels = 24;
constexpr int kRows = 64;
// XM's note value for key-off. Pitches are stored as 1 to 96, so 0-based notes must stay within
// 0..95.
constexpr uint8_t kKeyOff = 97;
// The player triples its mix; 24 channels at the volumes written below would
// clip, so every note plays at 5/16 of them.
constexpr int kMixLevel = 5;

// Channels of the arrangement.
enum Channel {
    chKick, chSnare, chClap, chClosedHat, chOpenHat, chBass, chSubBass, chPad1, chPad2, chPad3, chLead, chEcho,
    chPluck, chBell, chStrings1, chStrings2, chOrgan, chArp, chChoir, chTom, chRim, chCrash, chShaker, chFx,
};

// 0-based note numbers: 48 is C-4, where every instrument sounds at its own pitch.
constexpr int C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, B = 11;
int note(int octave, int semitone) { return octave * 12 + semitone; }

// Semitones above the C of whichever octave the caller picks, kept ascending by adding 12 past B:
// A minor is 9, 12, 16.
struct Chord {
    int root, third, fifth;
};
// One chord per pattern: A minor, F major, C major, G major.
constexpr Chord kChords[4] = {{A, C + 12, E + 12}, {F, A, C + 12}, {C, E, G}, {G, B, D + 12}};

// Callers must keep patterns within 0..3 and rows within 0..63. An effect can join a note in
// either order, as they fill different fields, but play and pan both write the volume column, so
// the later call wins.
class Arranger {
public:
    explicit Arranger(XmModule& module) : module_(module) {}

    // Places a note (0-based, or kKeyOff) with an instrument and a volume 0..64.
    void play(int pattern, int row, int channel, int noteNumber, int instrument, int volume = 64) {
        XmCell& cell = module_.patterns[pattern].at(row, channel, kChannels);
        cell.note = static_cast<uint8_t>(noteNumber == kKeyOff ? kKeyOff : noteNumber + 1);
        cell.instrument = static_cast<uint8_t>(instrument + 1);
        // Values 0x10..0x50 in this column set volume 0..64. The division rounds down: 64 gives
        // 20, stored as 0x24, and 14 gives 4.
        cell.volume = static_cast<uint8_t>(0x10 + volume * kMixLevel / 16);
    }
    void keyOff(int pattern, int row, int channel) {
        // Replaces a note already in the cell, so a key-off needs a row of its own.
        module_.patterns[pattern].at(row, channel, kChannels).note = kKeyOff;
    }
    void effect(int pattern, int row, int channel, uint8_t effect, uint8_t parameter) {
        XmCell& cell = module_.patterns[pattern].at(row, channel, kChannels);
        cell.effect = effect;
        cell.parameter = parameter;
    }
    // Volume-column panning: 0..15, 8 near the centre.
    void pan(int pattern, int row, int channel, int position) {
        module_.patterns[pattern].at(row, channel, kChannels).volume = static_cast<uint8_t>(0xC0 + position);
    }

private:
    XmModule& module_;
};

void drums(Arranger& a, int p) {
    for (int bar = 0; bar < 4; ++bar) {
        const int r = bar * 16;
        // The opening pattern has the kick on beats 0 and 2 only, the later ones on all four.
        for (int beat = 0; beat < 4; ++beat)
            if (p > 0 || beat % 2 == 0) a.play(p, r + beat * 4, chKick, note(4, C), kKick, 64);
        if (p > 0) {
            a.play(p, r + 4, chSnare, note(4, C), kSnare, 52);
            a.play(p, r + 12, chSnare, note(4, C), kSnare, 56);
            a.play(p, r + 3, chRim, note(4, C), kRim, 30);
            a.play(p, r + 11, chRim, note(4, C), kRim, 26);
        }
        if (p >= 2) a.play(p, r + 12, chClap, note(4, C), kClap, 44);
        for (int step = 0; step < 16; step += 2)
            a.play(p, r + step, chClosedHat, note(4, step % 4 == 0 ? D : C), kClosedHat, step % 4 == 0 ? 40 : 28);
        if (p >= 2)
            for (int step = 2; step < 16; step += 4) a.play(p, r + step, chOpenHat, note(4, C), kOpenHat, 30);
        if (p > 0)
            for (int step = 0; step < 16; ++step) a.play(p, r + step, chShaker, note(4, C), kShaker, step % 2 ? 14 : 24);
    }
    if (p == 0 || p == 2) a.play(p, 0, chCrash, note(4, C), kCrash, 48);
    if (p == 3) {
        // Falls through notes 55, 52, 48 and 45 on rows 56, 58, 60 and 62.
        const int fill[4] = {note(4, G), note(4, E), note(4, C), note(3, A)};
        for (int k = 0; k < 4; ++k) a.play(p, 56 + 2 * k, chTom, fill[k], kTom, 56);
    }
}

void bass(Arranger& a, int p) {
    const Chord& chord = kChords[p];
    for (int bar = 0; bar < 4; ++bar) {
        a.play(p, bar * 16, chSubBass, note(2, chord.root), kSubBass, 56);
        for (int step = 0; step < 16; step += 2) {
            // Steps 6 and 14 jump up an octave.
            const int octave = step % 8 == 6 ? 4 : 3;
            a.play(p, bar * 16 + step, chBass, note(octave, chord.root), kBass, step % 4 == 0 ? 50 : 38);
        }
        // Bass notes fall on even steps, so row 15 is free; the note of step 14 is released after
        // one row.
        a.keyOff(p, bar * 16 + 15, chBass);
    }
}

void harmony(Arranger& a, int p) {
    const Chord& chord = kChords[p];
    const int tones[3] = {chord.root, chord.third, chord.fifth};
    const int pads[3] = {chPad1, chPad2, chPad3};
    for (int v = 0; v < 3; ++v) {
        a.play(p, 0, pads[v], note(4, tones[v]), kPad, 36);
        a.play(p, 32, pads[v], note(4, tones[v]), kPad, 30);
        // Effect 9 counts in units of 256 samples: 0x20 starts the pad 8,192 samples in.
        if (p == 3) a.effect(p, 32, pads[v], 0x09, 0x20);  // straight into the sustained part
    }
    if (p >= 2) {
        a.play(p, 0, chStrings1, note(3, chord.root), kStrings, 34);
        a.play(p, 0, chStrings2, note(3, chord.fifth), kStrings, 30);
        a.effect(p, 0, chStrings1, 0x08, 0x50);
        a.effect(p, 0, chStrings2, 0x08, 0xB0);
    }
    // Off-beat stabs, released after one row: steps 2, 6 and 10 take root, third and fifth, and
    // step 14 starts again at the root.
    if (p == 1)
        for (int step = 2; step < 64; step += 4) {
            a.play(p, step, chOrgan, note(4, tones[step / 4 % 3]), kOrgan, 26);
            a.keyOff(p, step + 1, chOrgan);
        }
    if (p == 3) a.play(p, 0, chChoir, note(4, chord.root), kChoir, 40);
    a.play(p, 0, chBell, note(5, chord.third), kBell, 34);
    a.play(p, 32, chBell, note(5, chord.fifth), kBell, 28);
    // One row after the strike, because a pan in the note's own cell would replace its volume.
    a.pan(p, 1, chBell, 4);
    a.pan(p, 33, chBell, 11);
}

void melody(Arranger& a, int p) {
    const Chord& chord = kChords[p];
    const int tones[4] = {chord.root, chord.third, chord.fifth, chord.third};
    // step / 16 % 2 is 1 in the second and fourth bars, which therefore play an octave higher. The
    // volume is 32 on each beat and 22 between.
    if (p >= 1)
        for (int step = 0; step < 64; ++step)
            a.play(p, step, chPluck, note(5, tones[step % 4]) + (step / 16 % 2) * 12, kPluck, 22 + (step % 4 == 0) * 10);
    if (p == 3)
        for (int step = 0; step < 64; step += 2) a.play(p, step, chArp, note(4, tones[(step / 2) % 4]), kArpSynth, 28);
    if (p < 2) return;
    // Phrases of the lead: (row, note offset from the root, length in rows).
    static const int phrase[][3] = {{0, 12, 6}, {6, 10, 2}, {8, 7, 8}, {16, 3, 4}, {20, 5, 4},
                                    {24, 7, 8}, {32, 12, 6}, {38, 14, 2}, {40, 15, 8}, {48, 14, 4},
                                    {52, 12, 4}, {56, 7, 8}};
    for (const auto& n : phrase) {
        // Pattern 2 opens at 48 + 0 + 12 = 60, pattern 3 at 48 + 7 + 12 - 2 = 65.
        const int pitch = note(4, chord.root) + n[1] - (p == 3 ? 2 : 0);
        a.play(p, n[0], chLead, pitch, kLead, 44);
        // Start 0 and length 6 release on row 5, just before the next note on row 6. A length of 1
        // would overwrite the note itself, and the echo needs a start no later than row 60.
        a.keyOff(p, n[0] + n[2] - 1, chLead);
        // The echo: three rows later, quieter, to the right.
        a.play(p, n[0] + 3, chEcho, pitch, kLead, 18);
        a.effect(p, n[0] + 3, chEcho, 0x08, 0xD0);
    }
}

void effects(Arranger& a, int p) {
    if (p == 0) {
        // Effect F sets ticks per row below 0x20 and BPM from there up. A cell holds one effect,
        // hence the two channels. Both values repeat the module's own speed and bpm, so change
        // them together.
        a.effect(p, 0, chFx, 0x0F, 0x06);
        a.effect(p, 0, chKick, 0x0F, 0x8C);  // 140 BPM
    }
    if (p == 1 || p == 3) a.play(p, 48, chFx, note(4, C), kSweep, 36);
    if (p == 2) {
        a.play(p, 0, chFx, note(3, kChords[p].root), kBrass, 30);
        a.play(p, 32, chFx, note(3, kChords[p].fifth), kBrass, 26);
        a.keyOff(p, 44, chFx);
    }
    a.effect(p, 0, chClosedHat, 0x08, 0xA0);
    a.effect(p, 0, chOpenHat, 0x08, 0x60);
    a.effect(p, 0, chShaker, 0x08, 0xC8);
}

XmInstrument instrumentOf(const DemoSound& sound) {
    XmInstrument instrument;
    instrument.name = sound.name;
    XmSample sample;
    sample.name = sound.name;
    sample.data = sound.samples;
    sample.zeroFilled = true;
    sample.volume = sound.volume;
    // With these a C-4 plays the sample at 44,092 Hz, close to the 44,100 Hz
    // it was made at.
    sample.finetune = -28;
    sample.relativeNote = 29;
    // A loop length of zero marks a one-shot, which gets neither loop nor envelope.
    if (sound.loopLength != 0) {
        sample.loop = XmLoop::forward;
        sample.loopStart = sound.loopStart;
        sample.loopLength = sound.loopLength;
        // Sustained sounds hold until key off, then fade out.
        instrument.volumeEnvelope.points = {{0, 64}, {4, 64}};
        // Bit 0 turns the envelope on and bit 1 its sustain, which holds at point 1, level 64.
        instrument.volumeEnvelope.type = 1 | 2;
        instrument.volumeEnvelope.sustain = 1;
        instrument.fadeout = 1200;
    }
    instrument.samples.push_back(std::move(sample));
    return instrument;
}
}  // namespace

DemoMusic buildDemoMusic() {
    DemoMusic music;
    XmModule& module = music.module;
    module.name = "untitled";
    module.channels = kChannels;
    // Selects XM's linear frequency table.
    module.flags = 1;
    module.speed = 6;
    // A tick lasts 2500 / 140 = 17.86 ms, so a row of 6 ticks takes 107 ms and a pattern about
    // 6.86 s.
    module.bpm = 140;
    module.restartPosition = 0;
    module.orders = {0, 1, 2, 3};
    // The patterns must exist before the arranger indexes them.
    module.patterns.resize(4);
    for (XmPattern& pattern : module.patterns) pattern.rows = kRows;
    for (const DemoSound& sound : synthesiseDemoInstruments()) {
        module.instruments.push_back(instrumentOf(sound));
        music.instrumentSounds.push_back(sound.samples);
    }
    Arranger arranger(module);
    for (int p = 0; p < 4; ++p) {
        drums(arranger, p);
        bass(arranger, p);
        harmony(arranger, p);
        melody(arranger, p);
        effects(arranger, p);
    }
    return music;
}
