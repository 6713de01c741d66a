#include "render/pass_times.h"

#include <cstring>

#include "platform/gpu_wait.h"
#include "platform/monotonic_clock.h"

PassTimes* passTimes = nullptr;
const char* const kOutsidePasses = "outside passes";

int passRow(PassTimes& times, const char* name) {
    for (int i = 0; i < times.count; ++i) {
        if (times.names[i] == name || std::strcmp(times.names[i], name) == 0) return i;
    }
    if (times.count == kMaxTimedPasses) return kMaxTimedPasses - 1;
    times.names[times.count] = name;
    times.nanoseconds[times.count] = 0;
    times.runs[times.count] = 0;
    return times.count++;
}

namespace {

// Nesting deeper than this is charged to the innermost group that fits.
constexpr int kMaxDepth = 8;

int openPasses[kMaxDepth];  // rows of passTimes, outermost first
int depth = 0;              // of the open groups, also those past kMaxDepth
uint64_t passStartNs = 0;

// Waits for GL and charges the time since the last switch to the innermost
// open pass, or to the time outside passes.
void chargeStretch() {
    platform::waitForGpu();
    const uint64_t now = monotonicNs();
    const int row = depth > 0 ? openPasses[(depth < kMaxDepth ? depth : kMaxDepth) - 1]
                              : passRow(*passTimes, kOutsidePasses);
    passTimes->nanoseconds[row] += now - passStartNs;
    passStartNs = now;
}

}  // namespace

void startPassTiming(PassTimes& times) {
    platform::waitForGpu();
    passTimes = &times;
    depth = 0;
    passStartNs = monotonicNs();
}

void stopPassTiming() {
    if (passTimes == nullptr) return;
    chargeStretch();
    passTimes = nullptr;
}

void enterTimedPass(const char* name) {
    chargeStretch();
    const int row = passRow(*passTimes, name);
    ++passTimes->runs[row];
    if (depth < kMaxDepth) openPasses[depth] = row;
    ++depth;
}

void leaveTimedPass() {
    if (depth == 0) return;
    chargeStretch();
    --depth;
}
