#pragma once
#include <cstdint>

#include "scene/scene_object.h"

// The models the archive's model section loads, placed by the scenes.

constexpr uint32_t kModelTableSlots = 50;

// The library of models that scenes place.
struct ModelTable {
    uint32_t count;
    Model models[kModelTableSlots];
};
inline ModelTable modelTable;
