/*
 * Samples the animated world matrices of a node and turns them into keys the engine can play:
 * scale, rotate and move controllers for a mesh, or eye, side and up curves for a camera. Both
 * take their times from motionSampleTimes and evaluate the scene at each with worldMatricesAt,
 * which lets the channels replace the nodes' own transforms before parents and children are
 * combined. For a mesh, each matrix is taken relative to the one at time 0, split by poseOf, and
 * its angles are chosen to follow the sample before, so samples must be handled in rising order.
 * Nothing is stored between calls.
 */
#include "node_motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "scene_building.h"

namespace {

// A channel's value: three entries, or a rotation's quaternion x, y, z, w.
using ChannelValue = std::array<double, 4>;
using Matrix3d = std::array<std::array<double, 3>, 3>;  // [row][column], column vectors

size_t componentsOf(const ImportedChannel& channel) {
    return channel.property == AnimatedProperty::rotation ? 4 : 3;
}

// Element k of the channel's values: with cubicSpline the key's value, not
// its tangents; part 0 and 2 pick the in- and out-tangent.
const float* channelElement(const ImportedChannel& channel, size_t k, size_t part = 1) {
    // A cubicSpline key holds in-tangent, value and out-tangent in turn. The value of translation
    // key 2 thus starts at (3 x 2 + 1) x 3 = 21, where a linear channel has it at 2 x 3 = 6.
    const size_t n = componentsOf(channel);
    return channel.interpolation == Interpolation::cubicSpline ? &channel.values[(3 * k + part) * n]
                                                               : &channel.values[k * n];
}

ChannelValue slerpShorter(const float* a, const float* b, double u) {
    double cosine = 0;
    for (size_t i = 0; i < 4; ++i) cosine += static_cast<double>(a[i]) * b[i];
    // A quaternion and its negative are the same rotation. With a negative cosine b is negated, so
    // that the path between them is the shorter one.
    const double sign = cosine < 0 ? -1.0 : 1.0;
    cosine *= sign;
    double wa = 1 - u, wb = u;
    // Nearly equal rotations: the sine below would vanish; linear is exact
    // enough there and normalised after.
    if (cosine < 0.9999) {
        const double angle = std::acos(cosine);
        wa = std::sin((1 - u) * angle) / std::sin(angle);
        wb = std::sin(u * angle) / std::sin(angle);
    }
    ChannelValue q;
    for (size_t i = 0; i < 4; ++i) q[i] = wa * a[i] + sign * wb * b[i];
    return q;
}

// The channel's value at time t (seconds) in its first 3 or 4 entries.
ChannelValue motionChannelValue(const ImportedChannel& channel, double t) {
    const size_t n = componentsOf(channel);
    // Needs at least one key. A channel with a single key is constant, as one of the two tests
    // below then returns it.
    const size_t last = channel.times.size() - 1;
    ChannelValue v{};
    const auto take = [&](const float* e) {
        for (size_t i = 0; i < n; ++i) v[i] = e[i];
    };
    if (t <= channel.times[0]) {
        take(channelElement(channel, 0));
        return v;
    }
    if (t >= channel.times[last]) {
        take(channelElement(channel, last));
        return v;
    }
    // The last key at or before t. As t lies strictly between the first and last key here, key k +
    // 1 exists, and it is later than t, so the interval is above zero even when keys share a time.
    // With keys at 0, 1 and 3 s, t = 2 gives k = 1 and u = 0.5.
    const size_t k = static_cast<size_t>(std::upper_bound(channel.times.begin(), channel.times.end(), t) -
                                         channel.times.begin()) - 1;
    const double t0 = channel.times[k], interval = channel.times[k + 1] - t0;
    const double u = (t - t0) / interval;
    const float* a = channelElement(channel, k);
    const float* b = channelElement(channel, k + 1);
    switch (channel.interpolation) {
        case Interpolation::step: take(a); return v;
        case Interpolation::linear:
            if (n == 4) return slerpShorter(a, b, u);
            for (size_t i = 0; i < n; ++i) v[i] = a[i] + u * (b[i] - a[i]);
            return v;
        case Interpolation::cubicSpline: {
            const float* outA = channelElement(channel, k, 2);
            const float* inB = channelElement(channel, k + 1, 0);
            const double u2 = u * u, u3 = u2 * u;
            // Hermite weights; the tangents are per second, hence the factor interval below. At u
            // = 0.5 they are h00 = h01 = 0.5, h10 = 0.125 and h11 = -0.125.
            const double h01 = 3 * u2 - 2 * u3, h00 = 1 - h01, h10 = u3 - 2 * u2 + u, h11 = u3 - u2;
            for (size_t i = 0; i < n; ++i)
                v[i] = h00 * a[i] + h10 * interval * outA[i] + h01 * b[i] + h11 * interval * inB[i];
            // Blending the four entries separately leaves unit length, which a rotation needs.
            if (n == 4) {
                const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
                if (length > 0)
                    for (double& c : v) c /= length;
            }
            return v;
        }
    }
    return v;
}

// Whether the channel's value is not the same at all times.
bool channelChanges(const ImportedChannel& channel) {
    const size_t n = componentsOf(channel);
    const float* first = channelElement(channel, 0);
    for (size_t k = 0; k < channel.times.size(); ++k) {
        if (!std::equal(first, first + n, channelElement(channel, k))) return true;
        // Equal values do not make a spline constant: a tangent that is not zero bends the curve
        // between them. Only the two tangents facing each interval are looked at, as the outer
        // ones of the first and last key are never used.
        if (channel.interpolation == Interpolation::cubicSpline && k + 1 < channel.times.size()) {
            const auto zero = [](float c) { return c == 0.0f; };
            if (!std::all_of(channelElement(channel, k, 2), channelElement(channel, k, 2) + n, zero) ||
                !std::all_of(channelElement(channel, k + 1, 0), channelElement(channel, k + 1, 0) + n, zero))
                return true;
        }
    }
    return false;
}

// Calls visit for every channel that animates a node given by translation,
// rotation and scale.
template <typename Visit>
void forEachAppliedChannel(const ImportedScene& scene, Visit visit) {
    // All animations apply at once, in the scene's order, so where two channels drive the same
    // property of a node the later one wins in worldMatricesAt. A node given by a matrix has no
    // separate parts to replace.
    for (const ImportedAnimation& animation : scene.animations)
        for (const ImportedChannel& channel : animation.channels)
            if (!scene.nodes[channel.node].transform.isMatrix) visit(channel);
}

// Whether each node has a changing channel of its own.
std::vector<bool> nodesWithChangingChannels(const ImportedScene& scene) {
    std::vector<bool> changing(scene.nodes.size(), false);
    forEachAppliedChannel(scene, [&](const ImportedChannel& channel) {
        if (channelChanges(channel)) changing[channel.node] = true;
    });
    return changing;
}

// The walk starts at the node itself, so a marked node counts as its own ancestor; a negative
// parent ends it.
bool hasAncestorIn(const ImportedScene& scene, uint32_t node, const std::vector<bool>& marked) {
    for (int32_t k = static_cast<int32_t>(node); k >= 0; k = scene.nodes[static_cast<size_t>(k)].parent)
        if (marked[static_cast<size_t>(k)]) return true;
    return false;
}

// The node's world matrix in the engine's space, as column vectors.
struct EngineAffine {
    Matrix3d linear;
    std::array<double, 3> offset;
};

EngineAffine engineAffineOf(const ColumnMatrix& world) {
    const Matrix4 e = engineMatrix(world);  // row vectors: p' = p x e
    EngineAffine a;
    for (size_t r = 0; r < 3; ++r) {
        // Transposed from row to column vectors, so that in the products below the right factor
        // applies first.
        for (size_t c = 0; c < 3; ++c) a.linear[r][c] = e.m[c][r];
        a.offset[r] = e.m[3][r];
    }
    return a;
}

double determinant3(const Matrix3d& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Matrix3d inverse3(const Matrix3d& m, double det) {
    Matrix3d r;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) {
            // Cofactors with the indices taken cyclically, which gives their signs without a case
            // for each; row and column are swapped for the transpose. The caller must have ruled
            // out a det of zero.
            const size_t i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
        }
    return r;
}

Matrix3d product3(const Matrix3d& a, const Matrix3d& b) {
    Matrix3d p{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            for (size_t k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
    return p;
}

std::array<double, 3> applyMatrix3(const Matrix3d& m, const std::array<double, 3>& v) {
    std::array<double, 3> r{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t k = 0; k < 3; ++k) r[i] += m[i][k] * v[k];
    return r;
}

// D = W(t) x W(0)^-1 split as the engine applies it: rotation x scale.
struct MotionPose {
    std::array<double, 3> scale;
    Matrix3d rotation;
    std::array<double, 3> centroidShift;  // D(centroid) - centroid
};

MotionPose poseOf(const EngineAffine& now, const EngineAffine& start, const Matrix3d& startInverse,
                  const std::array<double, 3>& centroid) {
    // The motion since time 0, when the mesh already stands where its start matrix puts it; at the
    // start d is the identity and the shift zero.
    const Matrix3d d = product3(now.linear, startInverse);
    // D(p) = d p + now.offset - d start.offset.
    const std::array<double, 3> moved = applyMatrix3(d, centroid);
    const std::array<double, 3> startOffset = applyMatrix3(d, start.offset);
    MotionPose pose;
    // The centroid is the fixed point of scale and rotation, so its own path is all the move has
    // to add. If d is the identity and the offset goes from x = 1 to x = 3, the shift is 2 in x.
    for (size_t i = 0; i < 3; ++i) pose.centroidShift[i] = moved[i] + now.offset[i] - startOffset[i] - centroid[i];
    // Column lengths are the scales; a mirror turns into a negative x scale.
    const double sign = determinant3(d) < 0 ? -1.0 : 1.0;
    Matrix3d r = d;
    for (size_t c = 0; c < 3; ++c) {
        // Dividing by the signed scale leaves a rotation without the mirror: a first column of
        // (-2, 0, 0) gives scale -2 and column (1, 0, 0). A column shrunk to nothing has no
        // direction and takes its own axis instead of a division by zero.
        const double length = std::sqrt(d[0][c] * d[0][c] + d[1][c] * d[1][c] + d[2][c] * d[2][c]);
        pose.scale[c] = c == 0 ? sign * length : length;
        for (size_t row = 0; row < 3; ++row) r[row][c] = length > 0 ? d[row][c] / pose.scale[c] : (row == c);
    }
    // Sheared columns are not orthogonal: the nearest rotation (the polar
    // factor, by averaging with the inverse transpose) stands for them.
    for (int iteration = 0; iteration < 8; ++iteration) {
        const double det = determinant3(r);
        if (std::abs(det) < 1e-12) break;
        // A rotation equals its own inverse transpose, so averaging the two leaves it as it is and
        // draws anything else towards one. The inverse is a separate matrix, so r can be
        // overwritten in place.
        const Matrix3d inv = inverse3(r, det);
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 3; ++j) r[i][j] = 0.5 * (r[i][j] + inv[j][i]);
    }
    pose.rotation = r;
    return pose;
}

// The angles of RotationXYZ (Rz(z) Ry(y) Rx(x)) giving r, the one of the
// two solutions and of their 2 pi turns nearest to previous.
std::array<double, 3> anglesNear(const Matrix3d& r, const std::array<double, 3>& previous) {
    constexpr double pi = std::numbers::pi;
    const double sy = std::clamp(-r[2][0], -1.0, 1.0);
    const double cy = std::sqrt(r[2][1] * r[2][1] + r[2][2] * r[2][2]);
    std::array<std::array<double, 3>, 2> candidates;
    if (cy > 1e-6) {
        const double x = std::atan2(r[2][1], r[2][2]), y = std::atan2(sy, cy), z = std::atan2(r[1][0], r[0][0]);
        // Going past a quarter turn in y with x and z half a turn further gives the same matrix,
        // so both sets are tried.
        candidates = {{{x, y, z}, {x + pi, pi - y, z + pi}}};
    } else {
        // Turned a quarter about y: only x - z (or x + z) is fixed; x stays.
        const double x = previous[0];
        // At +90 degrees these two entries are the sine and cosine of x - z; at -90 degrees, with
        // the sign changed, those of x + z. Holding x at its previous value therefore settles z.
        const double z = sy > 0 ? x - std::atan2(r[0][1], r[1][1]) : std::atan2(-r[0][1], r[1][1]) - x;
        candidates = {{{x, std::copysign(pi / 2, sy), z}, {x, std::copysign(pi / 2, sy), z}}};
    }
    std::array<double, 3> best{};
    double bestDistance = INFINITY;
    for (std::array<double, 3> angles : candidates) {
        double distance = 0;
        for (size_t i = 0; i < 3; ++i) {
            // Adds the whole turns that bring the angle nearest to the previous one: after 350
            // degrees, 10 becomes 370. The keys then go on by 20 degrees instead of running back
            // by 340.
            angles[i] += 2 * pi * std::round((previous[i] - angles[i]) / (2 * pi));
            distance += (angles[i] - previous[i]) * (angles[i] - previous[i]);
        }
        if (distance < bestDistance) bestDistance = distance, best = angles;
    }
    return best;
}

Vec3 vec3Of(const std::array<double, 3>& v) {
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// Keys of one controller: one per sample, its duration from the one before.
struct KeyTrack {
    std::vector<ControllerKeySpec> keys;
    bool changes = false;
};

}  // namespace

double motionPeriod(const ImportedScene& scene) {
    // One period for the whole scene, the latest key of any channel, so that nodes with shorter
    // animations repeat in step with the others.
    double period = 0;
    for (const ImportedAnimation& animation : scene.animations)
        for (const ImportedChannel& channel : animation.channels)
            if (!channel.times.empty()) period = std::max(period, static_cast<double>(channel.times.back()));
    return period;
}

uint32_t motionPeriodMs(const ImportedScene& scene) {
    if (scene.animations.empty()) return 0;
    // At least 1 ms once there is an animation, even when its keys all lie at time 0, so that the
    // period can serve as a sample time.
    return std::max<uint32_t>(1, static_cast<uint32_t>(std::llround(motionPeriod(scene) * 1000)));
}

std::vector<bool> movingNodes(const ImportedScene& scene) {
    const std::vector<bool> changing = nodesWithChangingChannels(scene);
    std::vector<bool> moving(scene.nodes.size());
    for (uint32_t n = 0; n < scene.nodes.size(); ++n) moving[n] = hasAncestorIn(scene, n, changing);
    return moving;
}

std::vector<ColumnMatrix> worldMatricesAt(const ImportedScene& scene, double seconds) {
    std::vector<ImportedTransform> transforms;
    transforms.reserve(scene.nodes.size());
    // A property without a channel keeps the node's own value.
    for (const ImportedNode& node : scene.nodes) transforms.push_back(node.transform);
    forEachAppliedChannel(scene, [&](const ImportedChannel& channel) {
        const ChannelValue v = motionChannelValue(channel, seconds);
        ImportedTransform& t = transforms[channel.node];
        switch (channel.property) {
            case AnimatedProperty::translation:
                for (size_t i = 0; i < 3; ++i) t.translation[i] = static_cast<float>(v[i]);
                break;
            case AnimatedProperty::rotation:
                for (size_t i = 0; i < 4; ++i) t.rotation[i] = static_cast<float>(v[i]);
                break;
            case AnimatedProperty::scale:
                for (size_t i = 0; i < 3; ++i) t.scale[i] = static_cast<float>(v[i]);
                break;
        }
    });
    std::vector<ColumnMatrix> local;
    local.reserve(transforms.size());
    for (const ImportedTransform& t : transforms) local.push_back(localMatrix(t));
    return worldMatrices(scene, local);
}

std::vector<uint32_t> motionSampleTimes(const ImportedScene& scene, uint32_t node) {
    // A node under a moving parent is sampled too, even without channels of its own.
    if (!movingNodes(scene)[node]) return {};
    const uint32_t period = motionPeriodMs(scene);
    std::vector<uint32_t> times;
    for (uint32_t t = kSampleStepMs; t < period; t += kSampleStepMs) times.push_back(t);
    times.push_back(period);
    std::vector<bool> chain(scene.nodes.size(), false);  // the node and its ancestors
    for (int32_t k = static_cast<int32_t>(node); k >= 0; k = scene.nodes[static_cast<size_t>(k)].parent)
        chain[static_cast<size_t>(k)] = true;
    forEachAppliedChannel(scene, [&](const ImportedChannel& channel) {
        if (!chain[channel.node] || !channelChanges(channel)) return;
        for (float keyTime : channel.times) {
            // Samples close about each key keep a corner or a step's jump within milliseconds
            // instead of spreading it over a whole sample step. A key at 0.1 s is slightly more as
            // a float, so m is 101 and the samples are 99 to 102 ms, with 100 among them. Time 0
            // and times past the period are left out.
            const int64_t m = static_cast<int64_t>(std::ceil(static_cast<double>(keyTime) * 1000));
            for (int64_t around = m - 2; around <= m + 1; ++around)
                if (around >= 1 && around <= period) times.push_back(static_cast<uint32_t>(around));
        }
    });
    // Keys last from one sample to the next, so the times must rise, and a repeated one would make
    // a key of no duration.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

std::vector<ControllerSpec> motionControllers(const ImportedScene& scene, uint32_t node, Vec3 centroid,
                                              Vec3 reference, std::vector<uint32_t> targets) {
    const std::vector<uint32_t> times = motionSampleTimes(scene, node);
    if (times.empty()) return {};
    const EngineAffine start = engineAffineOf(worldMatricesAt(scene, 0)[node]);
    const double startDeterminant = determinant3(start.linear);
    // A start matrix that flattens the mesh has no inverse to measure motion from, so there are no
    // controllers. Written as a negation, the test also catches NaN.
    if (!(std::abs(startDeterminant) > 1e-12)) return {};
    const Matrix3d startInverse = inverse3(start.linear, startDeterminant);
    const std::array<double, 3> c{centroid.x, centroid.y, centroid.z};

    // Values closer than this to the start's are taken as unchanged.
    constexpr double kUnchanged = 1e-6;
    KeyTrack scale, rotate, move;
    // The pose at time 0 has no rotation, so the angles are followed from zero.
    std::array<double, 3> angles{0, 0, 0};
    uint32_t previous = 0;
    for (uint32_t t : times) {
        const MotionPose pose =
            poseOf(engineAffineOf(worldMatricesAt(scene, t / 1000.0)[node]), start, startInverse, c);
        angles = anglesNear(pose.rotation, angles);
        // Samples at 40, 80 and 100 ms make durations of 40, 40 and 20, which add up to the
        // period.
        const uint32_t duration = t - previous;
        previous = t;
        for (size_t i = 0; i < 3; ++i) {
            // Compared with the pose at time 0, scale 1 and no turn or shift. Since angles keep
            // their whole turns, a full turn counts as a change even at a sample where it looks
            // the same.
            scale.changes |= std::abs(pose.scale[i] - 1) > kUnchanged;
            rotate.changes |= std::abs(angles[i]) > kUnchanged;
            move.changes |= std::abs(pose.centroidShift[i]) > kUnchanged;
        }
        scale.keys.push_back(vectorKey(duration, vec3Of(pose.scale)));
        rotate.keys.push_back(vectorKey(duration, vec3Of(angles)));
        // Move keys are positions, not offsets: an unmoved centroid gives reference itself.
        move.keys.push_back(vectorKey(duration, reference + vec3Of(pose.centroidShift)));
    }
    std::vector<ControllerSpec> controllers;
    const std::pair<uint32_t, KeyTrack*> tracks[] = {
        {kScaleController, &scale}, {kRotateController, &rotate}, {kMoveController, &move}};
    // A track that stays at the start's pose in every sample makes no controller, so a node that
    // only slides gets a move alone.
    for (const auto& [type, track] : tracks)
        if (track->changes) controllers.push_back(controller(type, targets, std::move(track->keys)));
    return controllers;
}

CurveSpec cameraCurve(const ImportedScene& scene, uint32_t node) {
    std::vector<uint32_t> times = motionSampleTimes(scene, node);
    // Curve keys carry their own times, so the start needs a key, which durations leave implied. A
    // camera that does not move gets just this one.
    times.insert(times.begin(), 0);
    CurveSpec eye;
    eye.side = std::make_shared<CurveSpec>();
    eye.up = std::make_shared<CurveSpec>();
    for (uint32_t t : times) {
        const Matrix4 world = engineMatrix(worldMatricesAt(scene, t / 1000.0)[node]);
        // Rows 0 to 2 are where the local axes go; the camera looks down its
        // local forward, which is the engine's +z.
        const auto axis = [&](Vec3 local) {
            return normalize(local.x * Vec3{world.m[0][0], world.m[0][1], world.m[0][2]} +
                             local.y * Vec3{world.m[1][0], world.m[1][1], world.m[1][2]} +
                             local.z * Vec3{world.m[2][0], world.m[2][1], world.m[2][2]});
        };
        const Vec3 forward = axis(enginePoint({0, 0, -1}));
        // Side comes from the node's up and forward, then up is made anew from forward and side,
        // so the three stay at right angles even when the parents' scales skew the axes. With up
        // +y and forward +z, side is +x.
        const Vec3 side = normalize(cross(axis(enginePoint({0, 1, 0})), forward));
        const Vec3 up = cross(forward, side);
        const Vec3 at{world.m[3][0], world.m[3][1], world.m[3][2]};
        const float time = static_cast<float>(t);
        eye.keys.push_back({at.x, at.y, at.z, 0, 0, 0, time});
        // Side and up are stored as points one unit from the eye, not as directions: an eye at (5,
        // 1, 0) with side +x gives (6, 1, 0).
        eye.side->keys.push_back({at.x + side.x, at.y + side.y, at.z + side.z, 0, 0, 0, time});
        eye.up->keys.push_back({at.x + up.x, at.y + up.y, at.z + up.z, 0, 0, 0, time});
    }
    return eye;
}
