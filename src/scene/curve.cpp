/*
 * Builds and edits the key arrays of a curve node. InitCurve has to come first, since AddKey
 * decides from keyCount whether it starts the arrays or extends them. The three channels grow in
 * step and get the same key times. Adding or changing a key also patches the caches of the keys
 * beside it, so keys are not to be written directly.
 */
#include "scene/curve.h"

#include <algorithm>

namespace {

// Makes room for key number count + 1, keeping the existing keys: a new
// array only when the present one is full.
CurveKey* growKeys(CurveKey* keys, uint32_t count) {
    // The capacity is not stored but worked out from count, so a key array has to be allocated
    // with KeyArrayRoom. With 3 keys the room is 4 and the array is kept; with 4 it is full and
    // one of 8 replaces it.
    if (keys != nullptr && count < KeyArrayRoom(count)) return keys;
    CurveKey* grown = new CurveKey[KeyArrayRoom(count + 1)];
    if (keys != nullptr) std::copy(keys, keys + count, grown);
    delete[] keys;
    return grown;
}

// The caches take the argument v even when the record is shared (a child's
// first key is added with 0s); only key 1 reads the record when it comes.
void initFirstKey(CurveKey& key, TcbValue* value, float v) {
    key = CurveKey{value, 0.0f, 1.0f, 0.0f, v, v};
}

// n counts the new key and must be at least 2. The new key is the last one, so its own time and
// value stand in as its next ones until another key follows.
void appendKey(CurveKey* keys, uint32_t n, float time, TcbValue* value) {
    CurveKey& previous = keys[n - 2];
    keys[n - 1] = CurveKey{value, time, time, previous.time, value->value, previous.value->value};
    previous.nextTime = time;
    previous.nextValue = value->value;
}

// Refreshes the neighbour caches around key index after its value changed.
void setKeyValue(CurveKey* keys, uint32_t count, uint32_t index, float v) {
    // Writes through the record, so a branch whose key 0 shares it takes the new value too.
    keys[index].value->value = v;
    if (index + 1 < count) {
        keys[index + 1].prevValue = v;
        keys[index].nextValue = keys[index + 1].value->value;
    } else {
        keys[index].nextValue = v;
    }
    if (index >= 1) {
        keys[index - 1].nextValue = v;
        keys[index].prevValue = keys[index - 1].value->value;
    } else {
        keys[index].prevValue = v;
    }
}

}  // namespace

// Overwrites the pointers without releasing anything, so it is meant for a fresh node or one
// already cleared of its keys, companions and children.
void CurveNode::InitCurve() {
    length = 0.0;
    keysX = keysY = keysZ = nullptr;
    mode = 0;
    side = up = nullptr;
    isCompanion = 0;
    axisType = 1;
    keyCount = 0;
    sharesFirstKey = 0;
    borrowsFirstKey = 0;
    axis[0] = 0.0f;
    axis[1] = 1.0f;
    axis[2] = 0.0f;
    childCount = 0;
    children = nullptr;
}

void CurveNode::AddKey(float x, float y, float z, float tension, float continuity, float bias, float time,
                       TcbValue* sharedX, TcbValue* sharedY, TcbValue* sharedZ) {
    if (keyCount == 0) {
        keysX = growKeys(nullptr, 0);
        keysY = growKeys(nullptr, 0);
        keysZ = growKeys(nullptr, 0);
        // sharedX alone decides, so the three records are passed together or not at all; tension,
        // continuity and bias are unused with them.
        if (sharedX != nullptr) {
            initFirstKey(keysX[0], sharedX, x);
            initFirstKey(keysY[0], sharedY, y);
            initFirstKey(keysZ[0], sharedZ, z);
        } else {
            initFirstKey(keysX[0], new TcbValue{x, tension, continuity, bias}, x);
            initFirstKey(keysY[0], new TcbValue{y, tension, continuity, bias}, y);
            initFirstKey(keysZ[0], new TcbValue{z, tension, continuity, bias}, z);
        }
        length = 1.0;
        keyCount = 1;
        return;
    }
    keysX = growKeys(keysX, keyCount);
    keysY = growKeys(keysY, keyCount);
    keysZ = growKeys(keysZ, keyCount);
    const uint32_t n = keyCount + 1;
    // keysX serves for all channels; after a key at time 4 the new one lands at 5 and length
    // becomes 6.
    if (time == 0.0f) time = keysX[n - 2].time + 1.0f;
    appendKey(keysX, n, time, new TcbValue{x, tension, continuity, bias});
    appendKey(keysY, n, time, new TcbValue{y, tension, continuity, bias});
    appendKey(keysZ, n, time, new TcbValue{z, tension, continuity, bias});
    keyCount = n;
    length = static_cast<double>(time) + 1.0;
}

void CurveNode::GetKeyValue(int32_t index, float* x, float* y, float* z) const {
    *x = *y = *z = 0.0f;
    if (index < 0 || static_cast<uint32_t>(index) >= keyCount) return;
    *x = keysX[index].value->value;
    *y = keysY[index].value->value;
    *z = keysZ[index].value->value;
}

void CurveNode::SetKeyValue(int32_t index, float x, float y, float z) {
    if (index < 0 || static_cast<uint32_t>(index) >= keyCount) return;
    const auto i = static_cast<uint32_t>(index);
    setKeyValue(keysX, keyCount, i, x);
    setKeyValue(keysY, keyCount, i, y);
    setKeyValue(keysZ, keyCount, i, z);
}

void CurveNode::SetAxis(int32_t type) {
    axisType = type;
    // Keeps a type outside the three entries of axis from being used as an index.
    if (type < 0 || type > 2) return;
    axis[0] = axis[1] = axis[2] = 0.0f;
    axis[type] = 1.0f;
}

void CurveNode::GetAxis(float* x, float* y, float* z) const {
    *x = axis[0];
    *y = axis[1];
    *z = axis[2];
}
