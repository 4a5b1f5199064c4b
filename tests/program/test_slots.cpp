// Save-state slots: F6 and F7 choose 0-9 with "SLOT n", F5 and F9 save and
// load the chosen slot's own file, slot 0 being the game's usual one.
#include <filesystem>

#include "emulator/comforts.h"
#include "harness.h"

namespace program {
namespace {


class SaveSlots : public testing::Test {
protected:
    void SetUp() override {
        ResetProgram();
        ASSERT_TRUE(Emulator::RunGame(WriteCountingRom("Slot Game.nes").c_str()));
    }
    void TearDown() override { Emulator::SetSaveSlot(0); }
    static void Press(int key) {
        Pass(Keys{key});
        Pass();
    }
};

TEST_F(SaveSlots, KeysChooseTheSlotWithinZeroToNine) {
    EXPECT_EQ(Emulator::GetSaveSlot(), 0);
    Press(KEY_F6);
    EXPECT_EQ(MessageText(), "SLOT 0");
    EXPECT_EQ(Emulator::GetSaveSlot(), 0);
    for (int n = 1; n <= 9; n++) {
        Press(KEY_F7);
        EXPECT_EQ(MessageText(), "SLOT " + std::to_string(n));
    }
    Press(KEY_F7);
    EXPECT_EQ(Emulator::GetSaveSlot(), 9);
    EXPECT_EQ(MessageText(), "SLOT 9");
    Press(KEY_F6);
    EXPECT_EQ(Emulator::GetSaveSlot(), 8);
}

TEST_F(SaveSlots, EachSlotSavesAndLoadsItsOwnFile) {
    int saved[Emulator::kSaveSlots];
    for (int n = 0; n < Emulator::kSaveSlots; n++) {
        if (n > 0) Press(KEY_F7);
        Passes(3);
        Press(KEY_F5);
        EXPECT_EQ(MessageText(), "SAVED");
        saved[n] = FrameCounter() - 1;  // the release pass ran a frame after the save
    }
    const std::string base = Emulator::GetSavePath() + "Slot Game";
    EXPECT_TRUE(Exists(base + ".quilsav"));
    for (int n = 1; n < Emulator::kSaveSlots; n++) EXPECT_TRUE(Exists(base + "." + std::to_string(n) + ".quilsav")) << n;

    Emulator::PlayerPause();
    for (int n = Emulator::kSaveSlots - 1; n >= 0; n--) {
        Emulator::SetSaveSlot(n);
        Press(KEY_F9);
        EXPECT_EQ(MessageText(), "LOADED");
        EXPECT_EQ(FrameCounter(), saved[n]) << "slot " << n;
    }

    // A slot never saved has no file: it says the slot is empty, the game stays.
    std::filesystem::remove(base + ".4.quilsav");
    Emulator::SetSaveSlot(4);
    const int before = FrameCounter();
    Press(KEY_F9);
    EXPECT_EQ(MessageText(), "SLOT 4 IS EMPTY");
    EXPECT_EQ(FrameCounter(), before);
}

}  // namespace
}  // namespace program
