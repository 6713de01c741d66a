#pragma once
#include <cstdint>
#include <vector>

struct CurveNode;
struct Model;

// One timed key of a controller as stored: the duration from the previous
// key and ten words whose meaning depends on the controller class.
struct ControllerKeyRecord {
    uint32_t duration;  // milliseconds
    uint32_t values[10];
};
static_assert(sizeof(ControllerKeyRecord) == 44);

// The key in memory. For the key controllers (types 0 and 1) the three
// per-slot value arrays stand where values[0], values[1], values[2] stood.
struct ControllerKey {
    uint32_t duration;
    uint32_t values[10];
    std::vector<float> slotX;
    std::vector<float> slotY;
    std::vector<float> slotZ;
};

enum ControllerType : uint32_t {
    kLatheKeyController = 0,
    kPathKeyController = 1,
    kScaleController = 2,
    kRotateController = 3,
    kMoveController = 4,
    kTwistController = 5,
    kColourController = 7,
    kUvScaleController = 10,
    kUvOffsetController = 11,
};

// Animates target objects of a model from timed key records. Built once per
// model it belongs to; applied each frame at a local time after the model's
// working arrays were reset, in ascending type order.
class Controller {
public:
    virtual ~Controller() = default;

    // Evaluates at the local time (ms) and changes the targets of model.
    virtual void Apply(uint32_t time, Model& model) = 0;
    // A new controller of the same class with copies of the records and
    // targets; its curves are empty until Build.
    virtual Controller* Clone() const = 0;
    // Fills the curves from the records and the current state of the targets.
    virtual void Build(Model& model) = 0;
    // Releases what Build made.
    virtual void Release() = 0;

    // Null when Build and Apply can work on model with these records and
    // targets; otherwise why not (loaders reject such data before Build).
    virtual const char* CheckTargets(const Model& model) const;

    std::vector<uint32_t> targets;       // object slots of the model
    std::vector<ControllerKey> records;  // in time order
    CurveNode* curve = nullptr;          // types 2 to 5 and 7
};

// An empty controller of the class for a type code, or null for a code
// outside the table.
Controller* CreateController(uint32_t type);

void SetControllerKeys(Controller& controller, std::vector<ControllerKey> keys);
void AddControllerTarget(Controller& controller, uint32_t objectSlot);
// The sum of the records' durations.
uint32_t ControllerDuration(const Controller& controller);

// The time at which record g - 1 ends (g = 1 .. n), as the key time of
// curve key g: the unsigned sum of the durations before it, as f32.
float KeyTime(const Controller& controller, uint32_t g);

// Fills an empty curve: key 0 at time 0 with the start value, then one key
// per record at its end time with values[0..2] as f32, all with tension,
// continuity and bias 0.
void BuildKeyCurve(CurveNode& curve, const Controller& controller, float startX, float startY, float startZ);
