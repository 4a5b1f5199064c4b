// Fast-forward: while Tab is held a pass runs many frames with the sound
// muted, the frame-rate display counts frames, and letting go returns to one
// frame per pass at the speed chosen before.
#include <cstring>

#include "harness.h"

namespace program {
namespace {


unsigned samplesHeard = 0;
void CountSamples(const int16_t*, unsigned count) { samplesHeard += count; }

uint32_t fakeTicks = 0;
uint32_t FakeClock() { return fakeTicks; }

class FastForward : public testing::Test {
protected:
    void SetUp() override {
        ResetProgram();
        ASSERT_TRUE(Emulator::RunGame(WriteCountingRom().c_str()));
        Host::outputSamples = CountSamples;
        samplesHeard = 0;
    }
    void TearDown() override {
        Host::outputSamples = nullptr;
        Pass();  // Tab let go
        CPU::AdjustSpeed(1.0);
        Dev::bDisplayFPS = false;
        Dev::ClearFrameRate();
    }
};

TEST_F(FastForward, RunsManyFramesAPassAndReturnsToTheChosenSpeed) {
    CPU::AdjustSpeed(1.5);
    Passes(5);
    int before = FrameCounter();
    const unsigned heardAtSpeed = samplesHeard;
    EXPECT_GT(heardAtSpeed, 0u);

    // Tab is read after a pass's frame: from the next pass on, it runs ahead.
    Pass(Keys{KEY_TAB});
    EXPECT_TRUE(Emulator::IsFastForwarding());
    before = FrameCounter();
    samplesHeard = 0;
    Passes(10, Keys{KEY_TAB});
    EXPECT_GT(Emulator::FramesLastPass(), 1);
    // Frames take what the machine gives them, so only "faster than the
    // chosen speed" is certain (a quiet machine runs dozens a pass).
    EXPECT_GT(FrameCounter() - before, 15) << "past 1.5 frames a pass";
    EXPECT_EQ(samplesHeard, 0u) << "muted, so the sound queue never holds it back";

    Pass();  // let go
    EXPECT_FALSE(Emulator::IsFastForwarding());
    before = FrameCounter();
    Passes(6);
    EXPECT_EQ(FrameCounter() - before, 9) << "1.5 frames a pass again";
    EXPECT_EQ(Emulator::FramesLastPass(), 1);
    EXPECT_DOUBLE_EQ(CPU::emulatorSpeed, 1.5);
    EXPECT_GT(samplesHeard, 0u) << "and the sound is back";
}

TEST_F(FastForward, PausedGameStaysStill) {
    Emulator::PlayerPause();
    const int before = FrameCounter();
    Passes(5, Keys{KEY_TAB});
    EXPECT_EQ(FrameCounter(), before);
    EXPECT_EQ(Emulator::FramesLastPass(), 0);
}

TEST_F(FastForward, FrameRateDisplayShowsTheRealRate) {
    // Tab, frames and a clock reading an earlier test left are not this one's.
    Pass();
    Dev::ClearFrameRate();
    Dev::previousTicks = fakeTicks;
    Dev::bDisplayFPS = true;
    auto pass = [](const Keys& keys) {
        Pass(keys);
        fakeTicks += 16;  // a pass of a 60 Hz display
        Dev::UpdateFrameRate(FakeClock);
    };
    auto run = [pass](const Keys& keys) {
        for (int i = 0; i < Dev::kFrameRateSamples; i++) pass(keys);
        return std::stoi(std::string(Dev::GetMessage()->text).substr(5));
    };
    EXPECT_EQ(run(Keys()), 62);  // 1000 / 16, one frame a pass
    EXPECT_GT(run(Keys{KEY_TAB}), 2 * 62);
    // Paused, no frame runs, Tab held or not: the counter reads 0 (it used
    // to show the passes, 62, as if the game were running).
    pass(Keys{KEY_P});
    ASSERT_TRUE(Emulator::IsPaused());
    EXPECT_EQ(run(Keys{KEY_TAB}), 0);
    EXPECT_EQ(run(Keys()), 0);
    pass(Keys{KEY_P});
    ASSERT_FALSE(Emulator::IsPaused());
    EXPECT_EQ(run(Keys()), 62);
}

}  // namespace
}  // namespace program
