#include "render/frame_stages.h"

#include <gtest/gtest.h>

namespace {

constexpr int index(FrameStage stage) { return static_cast<int>(stage); }

// The test program has no counting operator new: allocations are simulated
// by moving this thread's count.
class FrameStages : public testing::Test {
protected:
    void SetUp() override { frameStageTotals = &totals; }
    void TearDown() override { frameStageTotals = nullptr; }
    FrameStageTotals totals{};
};

// A nested stage pauses the enclosing one: each allocation is charged to the
// innermost stage running when it happens, and no time is charged twice.
TEST_F(FrameStages, NestedStagesChargeOnlyTheirOwnShare) {
    {
        FrameStageScope outer(FrameStage::kSubmission);
        heapAllocationCount += 2;
        {
            FrameStageScope inner(FrameStage::kSceneUpdate);
            heapAllocationCount += 3;
            {
                FrameStageScope innermost(FrameStage::kWarp);
                heapAllocationCount += 5;
            }
        }
        heapAllocationCount += 7;
    }
    heapAllocationCount += 100;  // outside every stage: not charged
    EXPECT_EQ(totals.allocations[index(FrameStage::kSubmission)], 9u);
    EXPECT_EQ(totals.allocations[index(FrameStage::kSceneUpdate)], 3u);
    EXPECT_EQ(totals.allocations[index(FrameStage::kWarp)], 5u);
    EXPECT_EQ(totals.allocations[index(FrameStage::kSequencer)], 0u);
    EXPECT_EQ(totals.nanoseconds[index(FrameStage::kSequencer)], 0u);
}

TEST_F(FrameStages, RepeatedStagesAddUp) {
    for (int i = 0; i < 4; ++i) {
        FrameStageScope stage(FrameStage::kSequencer);
        heapAllocationCount += 1;
    }
    EXPECT_EQ(totals.allocations[index(FrameStage::kSequencer)], 4u);
}

// Without totals nothing is recorded, and a scope begun while recording
// survives the totals being taken away.
TEST_F(FrameStages, NothingIsRecordedWithoutTotals) {
    frameStageTotals = nullptr;
    {
        FrameStageScope stage(FrameStage::kMusic);
        heapAllocationCount += 1;
    }
    frameStageTotals = &totals;
    {
        FrameStageScope stage(FrameStage::kMusic);
        frameStageTotals = nullptr;
    }
    frameStageTotals = &totals;
    {
        FrameStageScope stage(FrameStage::kPresent);
        heapAllocationCount += 1;
    }
    EXPECT_EQ(totals.allocations[index(FrameStage::kMusic)], 0u);
    EXPECT_EQ(totals.nanoseconds[index(FrameStage::kMusic)], 0u);
    EXPECT_EQ(totals.allocations[index(FrameStage::kPresent)], 1u);
}

TEST(FrameStageNames, EveryStageHasOne) {
    for (int s = 0; s < kFrameStageCount; ++s) EXPECT_STRNE(frameStageName(static_cast<FrameStage>(s)), "");
}

}  // namespace
