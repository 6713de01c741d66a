#include "scene/curve.h"
#include "scene/curve_sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Owns a root node for one test.
struct Curve {
    CurveNode* node = NewCurve();
    ~Curve() { DeleteCurve(node); }
    CurveNode* operator->() { return node; }
};

// Keys at 0, 10, 20 with values 0, 1, 0 in X (Y and Z are 10x and -x).
void addThreeKeys(CurveNode* c) {
    c->AddKey(0, 0, 0, 0, 0, 0, 0);
    c->AddKey(1, 10, -1, 0, 0, 0, 10);
    c->AddKey(0, 0, 0, 0, 0, 0, 20);
}

TEST(Curve, NewNodeIsEmptyWithTheYAxis) {
    Curve c;
    EXPECT_EQ(c->length, 0.0);
    EXPECT_EQ(c->keyCount, 0u);
    EXPECT_EQ(c->keysX, nullptr);
    EXPECT_EQ(c->axisType, 1);
    float x, y, z;
    c->GetAxis(&x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(z, 0.0f);
}

TEST(Curve, OneKeyHoldsItsValueAtEveryTime) {
    Curve c;
    c->AddKey(3, 4, 5, 0.5f, 0, 0, 77);  // the first key's time is always 0
    EXPECT_EQ(c->length, 1.0);
    EXPECT_EQ(c->keysX[0].time, 0.0f);
    EXPECT_EQ(c->keysX[0].nextTime, 1.0f);
    for (double t : {-5.0, 0.0, 0.5, 1.0, 1e6}) {
        EXPECT_EQ(c->EvaluateChannel(t, c->keysX), 3.0f);
        EXPECT_EQ(c->EvaluateChannel(t, c->keysY), 4.0f);
        EXPECT_EQ(c->EvaluateChannel(t, c->keysZ), 5.0f);
    }
    EXPECT_EQ(c->keysZ[0].value->tension, 0.5f);
}

TEST(Curve, KeyAtTimeZeroAfterTheFirstGoesOneAfterThePrevious) {
    Curve c;
    c->AddKey(0, 0, 0, 0, 0, 0, 0);
    c->AddKey(1, 1, 1, 0, 0, 0, 7.25f);
    c->AddKey(2, 2, 2, 0, 0, 0, 0);
    EXPECT_EQ(c->keysY[2].time, 8.25f);
    EXPECT_EQ(c->length, 9.25);
    EXPECT_EQ(c->keysY[1].nextTime, 8.25f);
    EXPECT_EQ(c->keysY[2].prevTime, 7.25f);
}

TEST(Curve, AddKeyKeepsTheNeighbourCaches) {
    Curve c;
    addThreeKeys(c.node);
    const CurveKey* k = c->keysX;
    EXPECT_EQ(k[0].prevValue, 0.0f);
    EXPECT_EQ(k[0].nextValue, 1.0f);
    EXPECT_EQ(k[0].nextTime, 10.0f);
    EXPECT_EQ(k[1].prevTime, 0.0f);
    EXPECT_EQ(k[1].prevValue, 0.0f);
    EXPECT_EQ(k[1].nextValue, 0.0f);
    EXPECT_EQ(k[1].nextTime, 20.0f);
    EXPECT_EQ(k[2].nextTime, 20.0f);  // the last key: its own time and value
    EXPECT_EQ(k[2].nextValue, 0.0f);
    EXPECT_EQ(c->keysY[1].value->value, 10.0f);
    EXPECT_EQ(c->keysY[2].prevValue, 10.0f);
}

// Keys are added into arrays that grow by doubling; a copy must leave the
// same room, since keys may be added to it too.
TEST(Curve, KeysAddedPastEveryGrowthStepAndToACopyKeepTheirValues) {
    Curve c;
    for (int k = 0; k < 9; ++k) c->AddKey(static_cast<float>(k), 0, 0, 0, 0, 0, static_cast<float>(10 * k));
    Curve copy;
    copy->CopyCurve(*c.node);
    for (CurveNode* node : {c.node, copy.node})
        for (int k = 9; k < 13; ++k) node->AddKey(static_cast<float>(k), 0, 0, 0, 0, 0, static_cast<float>(10 * k));
    for (CurveNode* node : {c.node, copy.node}) {
        ASSERT_EQ(node->keyCount, 13u);
        for (uint32_t k = 0; k < 13; ++k) {
            EXPECT_EQ(node->keysX[k].value->value, static_cast<float>(k)) << "key " << k;
            EXPECT_EQ(node->keysX[k].time, 10.0f * k) << "key " << k;
            if (k > 0) {
                EXPECT_EQ(node->keysX[k].prevValue, static_cast<float>(k - 1)) << "key " << k;
            }
        }
    }
}

struct ValueCase {
    double t;
    float expected;
};

class ThreeKeyCurve : public testing::TestWithParam<ValueCase> {};

TEST_P(ThreeKeyCurve, EvaluatesTheCatmullRomSpline) {
    Curve c;
    addThreeKeys(c.node);
    ASSERT_EQ(c->length, 21.0);
    EXPECT_NEAR(c->EvaluateChannel(GetParam().t, c->keysX), GetParam().expected, 1e-6);
    EXPECT_NEAR(c->EvaluateChannel(GetParam().t, c->keysZ), -GetParam().expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Curve, ThreeKeyCurve,
                         testing::Values(ValueCase{0, 0.0f}, ValueCase{5, 0.625f}, ValueCase{10, 1.0f},
                                         ValueCase{15, 0.625f}, ValueCase{20, 0.0f},
                                         // between the last key and length: extrapolated (s = 1.1)
                                         ValueCase{21, -0.089f},
                                         // past length: held at length; before 0: held at 0
                                         ValueCase{25, -0.089f}, ValueCase{1e9, -0.089f}, ValueCase{-3, 0.0f}));

TEST(Curve, TensionContinuityAndBiasShapeTheTangents) {
    // Tension 1 flattens both tangents: the segment becomes the plain
    // smoothstep between the two values.
    Curve c;
    c->AddKey(0, 0, 0, 1, 0, 0, 0);
    c->AddKey(1, 0, 0, 1, 0, 0, 10);
    c->AddKey(0, 0, 0, 1, 0, 0, 20);
    EXPECT_NEAR(c->EvaluateChannel(2.5, c->keysX), 3 * 0.0625 - 2 * 0.015625, 1e-6);

    // Bias 1 on the middle key takes its incoming tangent from the segment
    // before it only: G1 = 2, H1 = 0, so M1 = 10/20 * 2 * (1 - 0) = 1 at s = 0.5.
    Curve b;
    b->AddKey(0, 0, 0, 0, 0, 0, 0);
    b->AddKey(1, 0, 0, 0, 0, 1, 10);
    b->AddKey(0, 0, 0, 0, 0, 0, 20);
    // h00 0.5, h01 0.5, h10 0.125 (M0 = 1), h11 -0.125 (M1 = 1)
    EXPECT_NEAR(b->EvaluateChannel(5, b->keysX), 0.5, 1e-6);
}

TEST(Curve, SlopeIsTheDerivativeWithRespectToTheSegmentParameter) {
    Curve c;
    addThreeKeys(c.node);
    for (double t : {1.0, 5.0, 9.0, 12.0, 19.0}) {
        const double dT = 10.0;  // both segments are 10 long
        const double h = 1e-3;
        const double numeric =
            (c->EvaluateChannel(t + h, c->keysX) - c->EvaluateChannel(t - h, c->keysX)) / (2 * h) * dT;
        EXPECT_NEAR(c->EvaluateChannelSlope(t, c->keysX), numeric, 1e-3) << "t = " << t;
    }
    // Not clamped: past length the last cubic goes on, at s = 2 with P0 = 1,
    // P1 = 0, M0 = 0, M1 = -1: 1 * (24 - 12) - 1 * (12 - 4).
    EXPECT_NEAR(c->EvaluateChannelSlope(30, c->keysX), 4.0, 1e-5);
}

TEST(Curve, SetKeyValueRefreshesTheNeighbourCaches) {
    Curve c;
    addThreeKeys(c.node);
    c->SetKeyValue(1, 2, 20, -2);
    EXPECT_EQ(c->keysX[0].nextValue, 2.0f);
    EXPECT_EQ(c->keysX[2].prevValue, 2.0f);
    EXPECT_EQ(c->keysY[1].value->value, 20.0f);
    EXPECT_NEAR(c->EvaluateChannel(5, c->keysX), 1.25f, 1e-6);

    c->SetKeyValue(2, 3, 0, 0);  // the last key: its own nextValue
    EXPECT_EQ(c->keysX[2].nextValue, 3.0f);
    EXPECT_EQ(c->keysX[2].prevValue, 2.0f);
    EXPECT_EQ(c->keysX[1].nextValue, 3.0f);

    c->SetKeyValue(0, 4, 0, 0);  // the first key: its own prevValue
    EXPECT_EQ(c->keysX[0].prevValue, 4.0f);
    EXPECT_EQ(c->keysX[0].nextValue, 2.0f);
    EXPECT_EQ(c->keysX[1].prevValue, 4.0f);
}

TEST(Curve, KeyIndicesOutsideTheKeysAreIgnored) {
    Curve c;
    addThreeKeys(c.node);
    float x = 9, y = 9, z = 9;
    c->GetKeyValue(1, &x, &y, &z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 10.0f);
    EXPECT_EQ(z, -1.0f);
    for (int32_t bad : {-1, 3, 1000}) {
        x = y = z = 9;
        c->GetKeyValue(bad, &x, &y, &z);
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
        EXPECT_EQ(z, 0.0f);
        c->SetKeyValue(bad, 5, 5, 5);
    }
    for (uint32_t i = 0; i < 3; ++i) EXPECT_NE(c->keysX[i].value->value, 5.0f);
}

TEST(Curve, SetAxisPicksTheUnitVectorAndKeepsItForUnknownTypes) {
    Curve c;
    c->SetAxis(0);
    float x, y, z;
    c->GetAxis(&x, &y, &z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
    c->SetAxis(2);
    c->SetAxis(7);
    EXPECT_EQ(c->axisType, 7);
    c->GetAxis(&x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 1.0f);
}

// What the plain scan gives: the segment of the smallest i with
// t <= K[i + 1].time, evaluated alone (value and slope depend only on keys i
// and i + 1 and their caches).
struct ScanResult {
    float value;
    float slope;
};
ScanResult linearScan(const CurveNode& c, double t, const CurveKey* k) {
    double clamped = t < 0 ? 0 : t;
    if (clamped > c.length) clamped = c.length;
    const auto segmentOf = [&](double time) {
        uint32_t i = 0;
        while (i < c.keyCount - 2 && !(time <= k[i + 1].time)) ++i;
        return i;
    };
    CurveNode segment;
    segment.InitCurve();
    segment.length = c.length;
    segment.keyCount = 2;
    const uint32_t i = segmentOf(clamped);
    CurveKey pair[2] = {k[i], k[i + 1]};
    const float value = segment.EvaluateChannel(t, pair);
    const uint32_t j = segmentOf(t);  // the slope is not clamped
    CurveKey slopePair[2] = {k[j], k[j + 1]};
    return {value, segment.EvaluateChannelSlope(t, slopePair)};
}

// count keys from a fixed pseudo-random sequence: values 0 to 9.99, gaps
// of 0.5 plus 0 to gapSteps - 1 whole units, the first key at time 0; each
// is handed to add(value, time).
template <typename Add>
void randomKeys(uint32_t count, uint32_t seed, uint32_t gapSteps, const Add& add) {
    float time = 0;
    for (uint32_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float v = static_cast<float>((seed >> 8) % 1000) / 100.0f;
        time += 0.5f + static_cast<float>((seed >> 20) % gapSteps);
        add(v, i == 0 ? 0.0f : time);
    }
}

TEST(Curve, FourKeySearchAgreesWithALinearScan) {
    for (uint32_t count : {2u, 3u, 5u, 6u, 7u, 8u, 9u, 10u, 13u, 64u, 257u}) {
        Curve c;
        randomKeys(count, 12345 + count, 7, [&](float v, float t) { c->AddKey(v, -v, v * 2, 0.1f, -0.2f, 0.3f, t); });
        const float last = c->keysX[count - 1].time;
        for (double t = -1.0; t <= last + 2.0; t += 0.125) {
            const ScanResult expected = linearScan(*c.node, t, c->keysX);
            ASSERT_EQ(c->EvaluateChannel(t, c->keysX), expected.value) << count << " keys, t = " << t;
            ASSERT_EQ(c->EvaluateChannelSlope(t, c->keysX), expected.slope) << count << " keys, t = " << t;
        }
        // Exactly at a key time the segment ending at that key is taken.
        for (uint32_t i = 0; i < count; ++i) {
            const double t = c->keysY[i].time;
            const ScanResult expected = linearScan(*c.node, t, c->keysY);
            ASSERT_EQ(c->EvaluateChannel(t, c->keysY), expected.value) << count;
            ASSERT_EQ(c->EvaluateChannelSlope(t, c->keysY), expected.slope) << count << " keys, key " << i;
        }
    }
}

// The three-channel evaluation shares one key search; every channel must
// still come out bit for bit as evaluated alone, inside the range, on the
// keys and outside the range (where only the value is clamped). A sampler
// that keeps its last segment gives the same, also when the times jump
// between segments and when it alternates with another curve.
TEST(Curve, PointAndSlopeEqualTheChannelsEvaluatedOneByOne) {
    Curve other;
    addThreeKeys(other.node);
    for (uint32_t count : {0u, 1u, 2u, 3u, 7u, 40u}) {
        CurveSampler sampler, alternating;
        Curve c;
        randomKeys(count, 777 + count, 5, [&](float v, float t) { c->AddKey(v, 3 - v, v * v, 0.3f, 0.2f, -0.4f, t); });
        if (count > 1) c->SetKeyValue(1, -2, 5, 0.25f);  // caches that differ per channel
        std::vector<double> times{-2.0, 0.0, c->length, c->length + 3.0};
        for (double t = -0.5; t <= c->length + 0.5; t += 0.37) times.push_back(t);
        for (uint32_t i = 0; i < count; ++i) times.push_back(c->keysX[i].time);
        const CurveKey* channels[3] = {c->keysX, c->keysY, c->keysZ};
        for (double t : times) {
            float point[3], withSlope[3], slope[3];
            c->EvaluatePoint(t, point);
            c->EvaluatePointAndSlope(t, withSlope, slope);
            float sampled[3], sampledWithSlope[3], sampledSlope[3], otherPoint[3], otherSampled[3];
            sampler.Point(*c.node, t, sampled);
            alternating.PointAndSlope(*c.node, t, sampledWithSlope, sampledSlope);
            other->EvaluatePoint(t, otherPoint);
            alternating.Point(*other.node, t, otherSampled);
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(sampled[k], point[k]) << count << " keys, t = " << t << ", channel " << k;
                ASSERT_EQ(sampledWithSlope[k], point[k]) << count << " keys, t = " << t << ", channel " << k;
                ASSERT_EQ(sampledSlope[k], slope[k]) << count << " keys, t = " << t << ", channel " << k;
                ASSERT_EQ(otherSampled[k], otherPoint[k]) << "other curve, t = " << t << ", channel " << k;
                const float value = count == 0 ? 0.0f : c->EvaluateChannel(t, channels[k]);
                const float expectedSlope = count == 0 ? 0.0f : c->EvaluateChannelSlope(t, channels[k]);
                ASSERT_EQ(point[k], value) << count << " keys, t = " << t << ", channel " << k;
                ASSERT_EQ(withSlope[k], value) << count << " keys, t = " << t << ", channel " << k;
                ASSERT_EQ(slope[k], expectedSlope) << count << " keys, t = " << t << ", channel " << k;
            }
        }
    }
}

TEST(Curve, EvaluationAtTheKeysGivesTheKeyValues) {
    Curve c;
    for (int i = 0; i < 40; ++i) c->AddKey(static_cast<float>(i % 7), 0, 0, 0.2f, 0.1f, -0.3f, i * 3.0f);
    for (uint32_t i = 0; i < c->keyCount; ++i)
        EXPECT_NEAR(c->EvaluateChannel(c->keysX[i].time, c->keysX), c->keysX[i].value->value, 1e-5) << i;
}

// Root with children A (which has a child A1) and B.
struct SmallTree {
    Curve root;
    CurveNode* a;
    CurveNode* a1;
    CurveNode* b;
    SmallTree() {
        addThreeKeys(root.node);
        a = root->AddChildCurve(1);
        a->AddKey(5, 5, 5, 0, 0, 0, 4);
        a1 = a->AddChildCurve(1);
        b = root->AddChildCurve(2);
    }
};

TEST(Curve, PreOrderIndicesOfTheChildTree) {
    SmallTree tree;
    CurveNode* root = tree.root.node;
    EXPECT_EQ(root->IndexOfCurve(root), 0);
    EXPECT_EQ(root->IndexOfCurve(tree.a), 1);
    EXPECT_EQ(root->IndexOfCurve(tree.a1), 2);
    EXPECT_EQ(root->IndexOfCurve(tree.b), 3);
    Curve stranger;
    EXPECT_EQ(root->IndexOfCurve(stranger.node), 0);
    root->CreateSideCurve();
    EXPECT_EQ(root->IndexOfCurve(root->side), 0);  // companions are not in the tree

    const CurveNode* expected[] = {root, tree.a, tree.a1, tree.b, nullptr, nullptr};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(root->CurveAtIndex(i), expected[i]) << i;
    EXPECT_EQ(root->CurveAtIndex(-1), nullptr);
    EXPECT_EQ(tree.a->CurveAtIndex(1), tree.a1);
}

TEST(Curve, ChildStartsOnItsParentsKeyRecords) {
    SmallTree tree;
    CurveNode* root = tree.root.node;
    EXPECT_EQ(tree.a->sharesFirstKey, 1);
    EXPECT_EQ(tree.a->keysX[0].value, root->keysX[1].value);
    EXPECT_EQ(tree.a->keysZ[0].value, root->keysZ[1].value);
    EXPECT_EQ(tree.a->keysX[0].time, 0.0f);
    EXPECT_EQ(tree.a->keysX[0].prevValue, 0.0f);  // the caches hold AddKey's arguments
    EXPECT_EQ(tree.a1->keysY[0].nextValue, 0.0f);
    EXPECT_EQ(tree.a1->EvaluateChannel(0, tree.a1->keysY), 5.0f);
    EXPECT_EQ(tree.a->keysX[1].prevValue, 1.0f);
    // A write through the parent moves the child's start, not its caches.
    root->SetKeyValue(1, 7, 7, 7);
    EXPECT_EQ(tree.a->EvaluateChannel(0, tree.a->keysX), 7.0f);
    EXPECT_EQ(tree.a->keysX[1].prevValue, 1.0f);
    // A key that does not exist gets no child.
    EXPECT_EQ(root->AddChildCurve(3), nullptr);
    EXPECT_EQ(root->childCount, 2u);
}

TEST(Curve, ChildTakesItsParentsMode) {
    Curve c;
    c->mode = 2;
    c->AddKey(1, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(c->AddChildCurve(0)->mode, 2);
}

TEST(Curve, CopyRepointsChildrenAtTheCopysKeys) {
    Curve source;
    addThreeKeys(source.node);
    source->AddKey(3, 3, 3, 0, 0, 0, 30);
    CurveNode* child = source->AddChildCurve(2);
    child->AddKey(9, 9, 9, 0, 0, 0, 5);
    source->CreateSideCurve();
    source->side->AddKey(1, 0, 0, 0, 0, 0, 0);
    source->CreateUpCurve();
    source->up->AddKey(0, 1, 0, 0, 0, 0, 0);
    source->SetAxis(0);
    source->mode = 2;

    Curve copy;
    copy->CopyCurve(*source.node);
    ASSERT_EQ(copy->keyCount, 4u);
    ASSERT_EQ(copy->childCount, 1u);
    CurveNode* copiedChild = copy->children[0];
    EXPECT_NE(copiedChild, child);
    EXPECT_EQ(copiedChild->keysX[0].value, copy->keysX[2].value);
    EXPECT_EQ(copiedChild->keysY[0].value, copy->keysY[2].value);
    EXPECT_NE(copy->keysX[2].value, source->keysX[2].value);
    EXPECT_EQ(copy->length, 31.0);
    EXPECT_EQ(copy->mode, 2);
    EXPECT_EQ(copy->axisType, 0);
    ASSERT_NE(copy->side, nullptr);
    EXPECT_NE(copy->side, source->side);
    EXPECT_EQ(copy->side->isCompanion, 1);
    EXPECT_EQ(copy->up->EvaluateChannel(0, copy->up->keysY), 1.0f);

    for (double t = -1; t < 33; t += 0.75) {
        EXPECT_EQ(copy->EvaluateChannel(t, copy->keysZ), source->EvaluateChannel(t, source->keysZ)) << t;
        EXPECT_EQ(copiedChild->EvaluateChannel(t, copiedChild->keysX), child->EvaluateChannel(t, child->keysX));
    }

    copy->SetKeyValue(2, -4, -4, -4);
    EXPECT_EQ(copiedChild->EvaluateChannel(0, copiedChild->keysX), -4.0f);
    EXPECT_EQ(child->EvaluateChannel(0, child->keysX), 0.0f);
    EXPECT_EQ(source->keysX[2].value->value, 0.0f);
    EXPECT_EQ(source->keysX[1].nextValue, 0.0f);
}

TEST(Curve, ClearKeepsCompanionsAndAxis) {
    SmallTree tree;
    CurveNode* root = tree.root.node;
    root->CreateSideCurve();
    root->SetAxis(2);
    root->ClearCurve();
    EXPECT_EQ(root->keyCount, 0u);
    EXPECT_EQ(root->length, 0.0);
    EXPECT_EQ(root->keysX, nullptr);
    EXPECT_EQ(root->children, nullptr);
    EXPECT_EQ(root->childCount, 0u);
    EXPECT_EQ(root->CurveAtIndex(1), nullptr);
    EXPECT_NE(root->side, nullptr);
    EXPECT_EQ(root->axisType, 2);
    // The node can be filled again.
    root->AddKey(1, 2, 3, 0, 0, 0, 0);
    EXPECT_EQ(root->EvaluateChannel(0, root->keysZ), 3.0f);
}

TEST(Curve, ReplacingACompanionReleasesTheOldTree) {
    Curve c;
    c->CreateUpCurve();
    c->up->AddKey(1, 1, 1, 0, 0, 0, 0);
    c->up->CreateSideCurve();
    c->up->AddChildCurve(0);
    c->CreateUpCurve();  // the sanitizer build reports anything leaked here
    EXPECT_EQ(c->up->keyCount, 0u);
    EXPECT_EQ(c->up->isCompanion, 1);
    EXPECT_EQ(c->up->side, nullptr);
}

}  // namespace
