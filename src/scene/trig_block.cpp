/*
 * Recomputes with sincosf the lanes that compute() filled from a zeroed angle.
 */
#include "scene/trig_block.h"

void TrigBlock::computeOutsideRange() {
    for (size_t i = 0; i < kSize; ++i) {
        if (!inRange(angle[i])) ::sincosf(angle[i], &sine[i], &cosine[i]);
    }
}
