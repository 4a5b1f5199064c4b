// The frame-rate display.
#include "harness.h"

namespace program {
namespace {

uint32_t fakeTicks = 0;
uint32_t FakeClock() { return fakeTicks; }

class FrameRate : public testing::Test {
protected:
    void SetUp() override {
        ResetProgram();
        Dev::bDisplayFPS = false;
        Dev::ClearFrameRate();
        Dev::previousTicks = 0;
        fakeTicks = 0;
    }
    void TearDown() override { Dev::bDisplayFPS = false; }
    static std::string Text() { return Dev::GetMessage()->text; }
};

TEST_F(FrameRate, ToggleReturnsTheNewState) {
    EXPECT_TRUE(Dev::ToggleDisplayFPS());
    EXPECT_FALSE(Dev::ToggleDisplayFPS());
}

TEST_F(FrameRate, AveragesTheLast120Passes) {
    Dev::UpdateFrameRate(FakeClock);
    EXPECT_EQ(Dev::GetMessage()->timer, 0) << "off: nothing sampled";
    EXPECT_EQ(Dev::averageIter, 0);

    Dev::ToggleDisplayFPS();
    fakeTicks = 5000;  // first sample covers everything since the last one
    Dev::UpdateFrameRate(FakeClock);
    EXPECT_EQ(Text(), "FPS: 0");
    // 16 and 17 milliseconds in turn: 62 and 58 per second.
    for (int pass = 0; pass < 240; pass++) {
        fakeTicks += (pass % 2) ? 17 : 16;
        Dev::UpdateFrameRate(FakeClock);
    }
    EXPECT_EQ(Text(), "FPS: 60");
    EXPECT_EQ(Dev::GetMessage()->timer, Emulator::kMessagePasses);
    EXPECT_EQ(Dev::GetMessage()->rect.h, 12);
    EXPECT_EQ(Dev::GetMessage()->rect.y, 0);
}

TEST_F(FrameRate, ClimbsAfterSwitchingOnAndSurvivesAZeroInterval) {
    Dev::ToggleDisplayFPS();
    fakeTicks = 16;
    Dev::UpdateFrameRate(FakeClock);
    EXPECT_EQ(Text(), "FPS: 0") << "62 / 120 rounds down";
    for (int pass = 0; pass < 59; pass++) {
        fakeTicks += 16;
        Dev::UpdateFrameRate(FakeClock);
    }
    EXPECT_EQ(Text(), "FPS: 31") << "half the list filled with 62";
    Dev::UpdateFrameRate(FakeClock);  // same millisecond
    EXPECT_EQ(Dev::averageIter, 61);

    // Switched off: no refresh, the text runs out, the samples stay.
    Dev::ToggleDisplayFPS();
    for (int pass = 0; pass < Emulator::kMessagePasses; pass++) Emulator::DisplayText(Dev::GetMessage());
    Dev::UpdateFrameRate(FakeClock);
    EXPECT_FALSE(Emulator::DisplayText(Dev::GetMessage()));
    EXPECT_EQ(Dev::frameRateList[10], 62u);
}

// Drawing the counter's own text takes time too: the counter must still read
// the passes per second, not the passes per second of the time left over.
uint32_t passStart = 0;
int readings = 0;
uint32_t SlowTextClock() { return passStart + uint32_t(2 * (readings++ % 2)); }

TEST_F(FrameRate, CountsTheTimeSpentDrawingItsText) {
    Dev::ToggleDisplayFPS();
    for (int pass = 0; pass < 240; pass++) {
        passStart += (pass % 2) ? 17 : 16;
        readings = 0;
        Dev::UpdateFrameRate(SlowTextClock);
    }
    EXPECT_EQ(Text(), "FPS: 60");
}

// After a slow pass (the last of a fast-forward, a busy machine) the loop
// catches up with passes of a millisecond or two: the rate shown is still
// the frames over the time they took, not an average of per-pass rates.
TEST_F(FrameRate, UnevenPassesCountForTheirTime) {
    Dev::ToggleDisplayFPS();
    fakeTicks = 100;
    Dev::UpdateFrameRate(FakeClock);
    for (int pass = 0; pass < 120; pass++) {
        static const uint32_t kSteps[3] = {30, 2, 18};  // 50 ms for three passes: 60 a second
        fakeTicks += kSteps[pass % 3];
        Dev::UpdateFrameRate(FakeClock);
    }
    EXPECT_EQ(Text(), "FPS: 60");
    EXPECT_EQ(Dev::frameRateList[2], 500u) << "the quick pass's own sample";
}

TEST_F(FrameRate, DeltaTimeIsSecondsSinceStart) {
    uint32_t before = SDL_GetTicks();
    float seconds = Dev::GetDeltaTime();
    uint32_t after = SDL_GetTicks();
    EXPECT_GE(seconds, before / 1000.0f);
    EXPECT_LE(seconds, after / 1000.0f);
}

}  // namespace
}  // namespace program
