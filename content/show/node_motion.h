#pragma once
#include <cstdint>
#include <vector>

#include "imported_scene.h"
#include "model_writer.h"
#include "scene_space.h"

// The motion of an imported scene's nodes, as the engine plays it.
//
// All of a scene's animations start with the scene and play together,
// looping over one period: the latest key time of any channel of any
// animation. A channel shorter than that holds its last value until the
// period ends. A node "moves" when a channel of its own or of an ancestor
// changes its world matrix over time (a channel whose values are all equal
// does not). The channels of a node given by a matrix are not applied: such
// a node has no translation, rotation or scale to animate.
//
// The engine's curves are Kochanek-Bartels splines through keys (tension,
// continuity and bias 0) and its controllers run at whole milliseconds, so
// the motion is sampled into keys at whole milliseconds of the period:
// - every kSampleStepMs (1/30 s) and at the period's end;
// - around every key time of a changing channel of the node or an ancestor:
//   the first whole millisecond m at or after it, with m - 2, m - 1 and m + 1,
//   so that the curve turns a linear corner or makes a step's jump between
//   m - 1 and m and its neighbouring segments stay flat (a jump's tangent
//   would otherwise bend the whole 1/30 s segment beside it);
// no two keys at one millisecond.
//
// Error of the resampling (tests/content/node_motion_test.cpp runs the
// controllers in the engine at every millisecond of a period and a third,
// vertices one unit from the node's origin):
// - at every key the engine's value is the sampled one, and the engine runs
//   at whole milliseconds, so a step's jump is exact: error 0 measured;
// - a steady turn (the angles change evenly): below 1e-6 units measured;
// - linear paths (3.7 units/s) with a turn of 150 degrees in 1.5 s, and a
//   child of a parent doing so: below 1.7e-4 units measured (the turn's
//   angles do not change evenly between samples);
// - cubic paths: about a quarter of the acceleration times the step squared
//   next to a key, where a segment's tangent is taken from one side: 2.0e-3
//   units measured on a path that starts at 8 units/s^2. Halving
//   kSampleStepMs quarters it.

// The sampling step between keys.
constexpr uint32_t kSampleStepMs = 33;

// The period in seconds; 0 for a scene without animations.
double motionPeriod(const ImportedScene& scene);
// The period in whole milliseconds as the controllers' durations add up to
// it: at least 1 when there are animations, 0 without.
uint32_t motionPeriodMs(const ImportedScene& scene);

// Whether each node moves.
std::vector<bool> movingNodes(const ImportedScene& scene);

// Every node's matrix in the scene's space at that time of the animations
// (seconds; not wrapped into the period). A channel gives its first value
// before its first key and its last after its last; in between STEP holds
// the key's value, LINEAR interpolates (rotations by spherical linear
// interpolation along the shorter arc), CUBICSPLINE is the Hermite spline
// with the tangents scaled by the key interval (rotations normalised after).
std::vector<ColumnMatrix> worldMatricesAt(const ImportedScene& scene, double seconds);

// The key times (whole ms, rising, the last the period's end) at which the
// motion of the node is sampled; empty when it does not move.
std::vector<uint32_t> motionSampleTimes(const ImportedScene& scene, uint32_t node);

// Controllers (on kAnimationChannelA/B) that make the targets follow the
// world motion of the node relative to its pose at time 0, for a model whose
// vertices are in the engine's world space at that pose (placement identity).
// centroid and reference are the engine's Centroid and ReferencePoint of the
// targets at rest; the targets are expected to share that centroid (one
// object, or one group): the engine scales and turns each target about its
// own centroid.
//
// The motion at time t is D = W(t) x W(0)^-1 in the engine's space:
// - scale (2): D's scale along the engine's axes, taken from the lengths of
//   its columns. Exact when the scale is uniform or the node does not turn;
//   otherwise D may shear, which the engine cannot, and the nearest rotation
//   with those lengths stands for it;
// - rotate (3): D's rotation as the angles RotationXYZ takes, kept
//   continuous from sample to sample (no jumps of 2 pi);
// - move (4): reference + D(centroid) - centroid, since the engine scales
//   and turns about the centroid and then moves by the key minus its value
//   at time 0 (the reference point).
// Only controllers whose value changes are made; each one's durations add up
// to motionPeriodMs, so all of them loop together. Empty when the node does
// not move, or when its matrix at time 0 is singular (a node scaled to 0 at
// time 0 leaves no shape at that pose to move).
std::vector<ControllerSpec> motionControllers(const ImportedScene& scene, uint32_t node, Vec3 centroid,
                                              Vec3 reference, std::vector<uint32_t> targets);

// The camera curve of the node: the eye with side and up companions, one
// unit from the eye (a camera looks down its local -z with +y up in the
// scene's space), keyed at time 0 and at every sample time; one key when
// the node does not move. The engine's camera does not loop its curve: past
// the period it runs the last segment on for 1 ms and then holds that pose,
// so a camera in a scene longer than the period stops there.
CurveSpec cameraCurve(const ImportedScene& scene, uint32_t node);
