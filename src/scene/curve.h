#pragma once
#include <bit>
#include <cstdint>

// An animated value: a three-channel (X, Y, Z) Kochanek-Bartels spline over
// time, with two companion curves (`side`, `up`) and child curves (branches)
// whose first key is one of this curve's key value records.

// One key's value in one channel, with its tension, continuity and bias.
struct TcbValue {
    float value;
    float tension;
    float continuity;
    float bias;
};
static_assert(sizeof(TcbValue) == 16);

// One key of a channel. The neighbour fields are caches kept by AddKey and
// SetKeyValue, so that a segment evaluates from its two keys alone.
struct CurveKey {
    TcbValue* value;  // owned by the node, or by the parent for a borrowed key 0
    float time;
    float nextTime;   // the last key: its own time; a lone first key: 1.0
    float prevTime;   // the first key: 0
    float nextValue;  // the last key: its own value
    float prevValue;  // the first key: its own value
};

// The keys a channel's array has room for: keyCount rounded up to a power of
// two, so that adding n keys one at a time copies fewer than 2n keys rather
// than n * n / 2 (a track of a few thousand items makes a curve that long).
inline uint32_t KeyArrayRoom(uint32_t keyCount) { return std::bit_ceil(keyCount); }

struct CurveNode {
    double length;      // last key's time + 1; 1.0 with one key; 0 when empty
    CurveKey* keysX;    // each channel keyCount long, room for KeyArrayRoom; null when empty
    CurveKey* keysY;
    CurveKey* keysZ;
    int32_t mode;       // 2 = framed (path bindings with a tangent frame); else plain
    CurveNode* side;    // companion (archive "left")
    CurveNode* up;      // companion (archive "right")
    uint8_t isCompanion;
    int32_t axisType;   // 0 = X, 1 = Y, 2 = Z
    uint32_t keyCount;
    uint8_t sharesFirstKey;  // as stored: key 0 is the parent's key (a branch)
    // Key 0's value records are another node's (a branch made by
    // AddChildCurve): released with that node, not with this one. A root or
    // companion that is stored with sharesFirstKey has no parent to take
    // them from and owns its records.
    uint8_t borrowsFirstKey;
    float axis[3];
    uint32_t childCount;
    CurveNode** children;

    // Makes the node empty: no keys, no companions, no children, axis Y.
    void InitCurve();

    // Appends one key to all three channels. The first key has time 0 and,
    // when sharedX is not null, the given value records; a later key at time
    // 0 is placed at the previous key's time + 1. Keys must come in time order.
    void AddKey(float x, float y, float z, float tension, float continuity, float bias, float time,
                TcbValue* sharedX = nullptr, TcbValue* sharedY = nullptr, TcbValue* sharedZ = nullptr);

    // The value of one channel (keysX, keysY or keysZ) at time t, which is
    // held within 0 .. length; between the last key and length the last
    // segment is extrapolated. Allocates nothing. An empty node gives 0.
    float EvaluateChannel(double t, const CurveKey* keys) const;
    // The derivative of the channel with respect to the segment parameter
    // (not divided by the segment's duration); t is not clamped.
    float EvaluateChannelSlope(double t, const CurveKey* keys) const;
    // The X, Y and Z channels at time t, each exactly as EvaluateChannel
    // gives it; with the slopes exactly as EvaluateChannelSlope gives them.
    void EvaluatePoint(double t, float point[3]) const;
    void EvaluatePointAndSlope(double t, float point[3], float slope[3]) const;

    // Outputs are 0 when index is not a key.
    void GetKeyValue(int32_t index, float* x, float* y, float* z) const;
    // Ignored when index is not a key.
    void SetKeyValue(int32_t index, float x, float y, float z);

    // Types other than 0, 1, 2 are stored but leave `axis` as it is.
    void SetAxis(int32_t type);
    void GetAxis(float* x, float* y, float* z) const;

    // Replace the companion (releasing the old tree) with a new empty node.
    void CreateSideCurve();
    void CreateUpCurve();

    // Appends a child whose key 0 shares the value records of key keyIndex.
    // Returns the child, or null (and adds nothing) when keyIndex is not a key.
    CurveNode* AddChildCurve(uint32_t keyIndex);

    // Pre-order index of node in the child tree (this node is 0; companions
    // are not part of it); 0 when not found.
    int32_t IndexOfCurve(const CurveNode* node) const;
    // The node of that pre-order index; null past the end of the tree.
    CurveNode* CurveAtIndex(int32_t index);

    // Makes this freshly initialised node a deep copy of source's tree;
    // copied children share the copy's key records, not the source's.
    void CopyCurve(const CurveNode& source);

    // Releases keys, owned value records and children; keeps companions, axis
    // and flags.
    void ClearCurve();
    // Releases the companions' trees and nodes, then what ClearCurve releases.
    void DestroyCurveTree();
};

// Creates an initialised node on the heap.
CurveNode* NewCurve();
// Releases a root and its whole tree, then the node itself.
void DeleteCurve(CurveNode* node);
