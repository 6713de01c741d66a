#pragma once
#include <cstdint>

// Video clip slots: clip indices, the sequencer's clip tracks and the frame's
// video flags all count up to this.
constexpr uint32_t kVideoClipSlots = 128;
