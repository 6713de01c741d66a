#pragma once
#include <cstdint>

// Where a frame's GL time goes, pass by pass: the diagnostic mode of the
// bench run. While passTimes points somewhere, every pass group waits for GL
// to finish what was given before it, and again when it ends, so each pass
// is charged the GL work of its own draws and the driver's CPU work for
// them. Groups nest: entering one pauses the enclosing one. The waits take
// away the overlap between passes, so frames timed this way run slower than
// in a plain bench run; the shares are what they are for.

constexpr int kMaxTimedPasses = 24;

// The passes of the frames timed so far, by name in the order first seen.
// Time outside every pass group (clears outside them, the scene update)
// goes to the row named kOutsidePasses.
struct PassTimes {
    const char* names[kMaxTimedPasses];
    uint64_t nanoseconds[kMaxTimedPasses];
    uint64_t runs[kMaxTimedPasses];  // how often the pass was entered
    int count;
};
extern const char* const kOutsidePasses;

// Where the groups add their time; null: not timing.
extern PassTimes* passTimes;

// Starts timing into times (after waiting for GL); the frames drawn until
// stopPassTiming are charged to it.
void startPassTiming(PassTimes& times);
// Waits for GL, charges the last stretch and stops timing.
void stopPassTiming();

// The row of the name in times, added when new; the last row when the
// table is full.
int passRow(PassTimes& times, const char* name);

// Called by the pass groups while timing. Names are compared as text, so
// every group of one name is one row.
void enterTimedPass(const char* name);
void leaveTimedPass();
