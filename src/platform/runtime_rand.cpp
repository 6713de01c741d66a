/*
 * Steps a 32-bit linear congruential state and returns its bits 16 to 30; the first result after a
 * reset is 41.
 */
#include "platform/runtime_rand.h"

#include <cstdint>

namespace platform {

namespace {
uint32_t randState = 1;
}

int rand() {
    randState = randState * 214013u + 2531011u;
    return static_cast<int>((randState >> 16) & 0x7FFF);
}

void resetRand() { randState = 1; }

}  // namespace platform
