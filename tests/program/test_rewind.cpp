// Rewind: capture every fourth pass, a step back every other pass while the
// button is held, the end of the history, the hold and its release.
#include <algorithm>
#include <map>
#include <span>

#include "harness.h"

namespace program {
namespace {

class Rewind : public testing::Test {
protected:
    void SetUp() override {
        ResetProgram();
        std::string rom = WriteCountingRom();
        ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    }
    // Plays `count` passes and notes the frame counter of every capture.
    void Play(int count) {
        for (int i = 0; i < count; i++) {
            Pass();
            if (Emulator::emulatorFrameCount % 4 == 0) captured.push_back(FrameCounter());
        }
    }
    const Keys held{KEY_PAGEDOWN};
    std::vector<int> captured;
};

TEST_F(Rewind, CapturesEveryFourthPassIntoTheRing) {
    Play(3);
    EXPECT_EQ(Emulator::GetValidRewindCount(), 0);
    Play(1);
    EXPECT_EQ(Emulator::GetValidRewindCount(), 1);
    EXPECT_EQ(Emulator::GetRewindPosition(), 1);
    Play(4 * 160);
    EXPECT_EQ(Emulator::GetValidRewindCount(), 150) << "the ring holds 150 snapshots";
    EXPECT_EQ(Emulator::GetRewindPosition(), 161 % 150);
}

TEST_F(Rewind, HoldingAtTheStartEndsAtOnceAndHolds) {
    Pass(held);  // count 0 while testing: even, nothing
    EXPECT_FALSE(Emulator::IsRewinding());
    EXPECT_EQ(MessageTimer(), 0);
    Pass(held);  // count 1: rewinding begins and ends in the same pass
    EXPECT_TRUE(Emulator::IsRewinding());
    EXPECT_TRUE(Emulator::ReachedEndOfRewind());
    EXPECT_EQ(MessageText(), "END OF REWIND");
    EXPECT_FALSE(Emulator::IsPaused()) << "held only from the next odd pass";
    Pass(held);
    EXPECT_FALSE(Emulator::IsPaused());
    Pass(held);
    EXPECT_TRUE(Emulator::IsPaused());
    EXPECT_FALSE(Emulator::IsPlayerPaused());
    int counter = FrameCounter();
    Passes(10, held);
    EXPECT_EQ(FrameCounter(), counter) << "no frames while held";

    // Released: the hold ends on the next odd pass.
    Pass();
    Pass();
    if (Emulator::IsPaused()) Pass();
    EXPECT_FALSE(Emulator::IsPaused());
    EXPECT_FALSE(Emulator::IsRewinding());
    Passes(4);
    EXPECT_GT(FrameCounter(), counter);
}

TEST_F(Rewind, StepsBackThroughTheHistoryAndStopsAfter150) {
    Play(640);
    ASSERT_EQ(Emulator::GetValidRewindCount(), 150);
    // Make the next pass one whose count is odd when the hot keys run.
    if (Emulator::emulatorFrameCount % 2 == 0) Play(1);
    ASSERT_EQ(Emulator::emulatorFrameCount % 2, 1);

    std::vector<int> restored;
    int stepsAtEnd = -1;
    for (int pass = 0; pass < 300; pass++) {
        int before = Emulator::GetValidRewindCount();
        Pass(held);
        if (Emulator::GetValidRewindCount() != before) restored.push_back(FrameCounter());
        if (pass == 0) {
            EXPECT_EQ(MessageText(), "REWINDING");
        }
        if (Emulator::ReachedEndOfRewind() && stepsAtEnd < 0) stepsAtEnd = pass;
    }
    ASSERT_EQ(restored.size(), 150u);
    EXPECT_EQ(stepsAtEnd, 298) << "the 150th step is on the 299th pass of holding";
    EXPECT_EQ(MessageText(), "END OF REWIND");
    // Most recent snapshot first, then each one captured four passes earlier.
    for (size_t k = 0; k < restored.size(); k++)
        ASSERT_EQ(restored[k], captured[captured.size() - 1 - k]) << "step " << k;
    EXPECT_EQ(Emulator::GetValidRewindCount(), 0);

    // Still held: no 151st step. The two frames before the hold (the pass
    // after the last step and the one that sets the hold) run on from the
    // oldest snapshot; then the picture stands.
    Passes(2, held);
    EXPECT_TRUE(Emulator::IsPaused());
    EXPECT_EQ(FrameCounter(), restored.back() + 2);
    Passes(20, held);
    EXPECT_EQ(FrameCounter(), restored.back() + 2);
    EXPECT_EQ(Emulator::GetValidRewindCount(), 0);
}

TEST_F(Rewind, ReleaseResumesFromTheRestoredPointAndOverwritesItsSlot) {
    Play(200);
    if (Emulator::emulatorFrameCount % 2 == 0) Play(1);
    for (int pass = 0; pass < 20; pass++) Pass(held);
    int slot = Emulator::GetRewindPosition();
    int valid = Emulator::GetValidRewindCount();
    int restoredCounter = FrameCounter();
    ASSERT_GT(valid, 0);
    // Two frames run after each restore while rewinding.
    EXPECT_FALSE(Emulator::IsPaused());

    Pass();
    if (Emulator::IsRewinding()) Pass();
    EXPECT_FALSE(Emulator::IsRewinding());
    while (Emulator::emulatorFrameCount % 4 != 0) Pass();
    EXPECT_EQ(Emulator::GetValidRewindCount(), valid + 1);
    EXPECT_EQ(Emulator::GetRewindPosition(), (slot + 1) % Emulator::kRewindSlots);
    EXPECT_GT(FrameCounter(), restoredCounter);
}

TEST_F(Rewind, NoCaptureWhileRewinding) {
    Play(100);
    if (Emulator::emulatorFrameCount % 2 == 0) Play(1);
    Pass(held);
    int valid = Emulator::GetValidRewindCount();
    for (int pass = 0; pass < 8; pass++) {
        Pass(held);
        EXPECT_LE(Emulator::GetValidRewindCount(), valid);
        valid = Emulator::GetValidRewindCount();
    }
}

TEST_F(Rewind, ShortTapsStepOnlyOnOddPasses) {
    Play(40);
    if (Emulator::emulatorFrameCount % 2 == 1) Play(1);
    // The count is even when the hot keys run: a one-pass tap does nothing.
    int valid = Emulator::GetValidRewindCount();
    Pass(held);
    EXPECT_FALSE(Emulator::IsRewinding());
    EXPECT_EQ(Emulator::GetValidRewindCount(), valid + (Emulator::emulatorFrameCount % 4 == 0 ? 1 : 0));
}

TEST_F(Rewind, PausedHistoryHoldsCopiesOfThePausedState) {
    Play(8);
    Emulator::PlayerPause();
    Play(600);
    if (Emulator::emulatorFrameCount % 2 == 0) Play(1);
    int paused = FrameCounter();
    std::map<int, int> seen;
    for (int pass = 0; pass < 300; pass++) {
        int before = Emulator::GetValidRewindCount();
        Pass(held);
        if (Emulator::GetValidRewindCount() != before) seen[FrameCounter()]++;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.begin()->first, paused);
    EXPECT_EQ(seen.begin()->second, 150);
}

TEST_F(Rewind, ResetDuringTheHoldReleasesItAndEmptiesTheHistory) {
    Play(20);
    if (Emulator::emulatorFrameCount % 2 == 0) Play(1);
    Passes(16, held);
    ASSERT_TRUE(Emulator::IsPaused());
    Emulator::Reset();
    EXPECT_FALSE(Emulator::IsPaused());
    EXPECT_FALSE(Emulator::IsRewinding());
    EXPECT_FALSE(Emulator::ReachedEndOfRewind());
    EXPECT_EQ(Emulator::GetValidRewindCount(), 0);
    EXPECT_EQ(Emulator::GetRewindPosition(), 0);
}

// Board memory past the fixed record comes back with a rewind step: board
// 5's work RAM pages 1-7, and 32 KB of CHR RAM on board 28 (the record
// itself keeps only its first 20 KB).
TEST_F(Rewind, BoardMemoryPastTheRecordComesBack) {
    struct Case {
        const char* name;
        int mapper, chrBanks;
        std::span<uint8_t> (*memory)(Mapper&);
        size_t size;
    };
    const Case cases[] = {
        {"board 5", 5, 1, [](Mapper& b) { return b.BatteryRam().subspan(8192); }, 57344},
        {"board 28", 28, 0, [](Mapper& b) { return std::span<uint8_t>(b.chr + 8192, b.chrSize - 8192); }, 24576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_rom::Rom rom(2, c.chrBanks, c.mapper);
        const std::string path = workDir + "/memory.nes";
        WriteFile(path, rom.image);
        ASSERT_TRUE(Emulator::RunGame(path.c_str()));
        const std::span<uint8_t> memory = c.memory(*Cartridge::GetMapper());
        ASSERT_EQ(memory.size(), c.size);

        Passes(20);
        while (Emulator::emulatorFrameCount % 4 != 3) Pass();
        std::fill(memory.begin(), memory.end(), uint8_t(0x5A));
        memory.back() = 0xA5;
        Pass();  // captured
        const std::vector<uint8_t> captured(memory.begin(), memory.end());
        std::fill(memory.begin(), memory.end(), uint8_t(0x11));
        const int valid = Emulator::GetValidRewindCount();
        Passes(2, held);  // the second pass steps back to that capture
        ASSERT_EQ(Emulator::GetValidRewindCount(), valid - 1);
        EXPECT_TRUE(std::equal(memory.begin(), memory.end(), captured.begin()));
        Passes(4);
    }
}

TEST_F(Rewind, EjectStopsCaptureAndSteps) {
    Play(40);
    Emulator::Eject();
    int valid = Emulator::GetValidRewindCount();
    int slot = Emulator::GetRewindPosition();
    Passes(16, held);
    EXPECT_EQ(Emulator::GetValidRewindCount(), valid);
    EXPECT_EQ(Emulator::GetRewindPosition(), slot);
    EXPECT_FALSE(Emulator::IsRewinding());
}

}  // namespace
}  // namespace program
