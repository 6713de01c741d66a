/*
 * Creates controllers by type code and turns their timed key records into curve keys. Records
 * store durations, so key times are running sums.
 */
#include "scene/controller.h"

#include <bit>

#include "scene/controller_classes.h"
#include "scene/curve.h"

const char* Controller::CheckTargets(const Model&) const { return nullptr; }

// The object comes from new and the caller must delete it; its targets and records start empty.
Controller* CreateController(uint32_t type) {
    switch (type) {
        case kLatheKeyController: return new LatheKeyController;
        case kPathKeyController: return new PathKeyController;
        case kScaleController: return new ScaleController;
        case kRotateController: return new RotateController;
        case kMoveController: return new MoveController;
        case kTwistController: return new TwistController;
        case kColourController: return new ColourController;
        case kUvScaleController: return new UvScaleController;
        case kUvOffsetController: return new UvOffsetController;
        default: return nullptr;
    }
}

void SetControllerKeys(Controller& controller, std::vector<ControllerKey> keys) {
    controller.records = std::move(keys);
}

void AddControllerTarget(Controller& controller, uint32_t objectSlot) { controller.targets.push_back(objectSlot); }

uint32_t ControllerDuration(const Controller& controller) {
    uint32_t total = 0;
    for (const ControllerKey& key : controller.records) total += key.duration;
    return total;
}

// Requires g to be at most the record count; g = 0 gives 0. Summing as integers rounds only once,
// at the conversion.
float KeyTime(const Controller& controller, uint32_t g) {
    uint32_t sum = 0;
    for (uint32_t k = 0; k < g; ++k) sum += controller.records[k].duration;
    return static_cast<float>(sum);
}

// Durations 500 and 250 give keys at 0, 500 and 750, so n records make n + 1 keys.
void BuildKeyCurve(CurveNode& curve, const Controller& controller, float startX, float startY, float startZ) {
    curve.AddKey(startX, startY, startZ, 0, 0, 0, 0);
    for (uint32_t g = 1; g <= controller.records.size(); ++g) {
        const uint32_t* values = controller.records[g - 1].values;
        // The words hold float bit patterns: 0x3F800000 must read as 1.0, where a numeric
        // conversion would give 1065353216.
        curve.AddKey(std::bit_cast<float>(values[0]), std::bit_cast<float>(values[1]), std::bit_cast<float>(values[2]),
                     0, 0, 0, KeyTime(controller, g));
    }
}
