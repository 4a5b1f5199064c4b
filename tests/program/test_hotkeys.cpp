// Hot keys: Escape, the chain of fixed keys in its order, rewind while held,
// palette cycling on a press edge.
#include "core/ppu/palette.h"
#include "harness.h"

namespace program {
namespace {

class HotKeys : public testing::Test {
protected:
    void SetUp() override {
        ResetProgram();
        Palette::SetPalette(Palette::NES_COMP);
    }
    void TearDown() override { Palette::SetPalette(Palette::NES_COMP); }
    void StartGame() {
        std::string rom = WriteCountingRom();
        ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    }
    static void Press(std::initializer_list<int> keys) { Joypad::ProcessPlayerInput(Keys(keys).data()); }
    static void Release() { Joypad::ProcessPlayerInput(Keys().data()); }
};

TEST_F(HotKeys, EscapeEjectsThenQuits) {
    StartGame();
    Press({KEY_ESCAPE});
    EXPECT_FALSE(Emulator::IsLoaded());
    EXPECT_EQ(MessageText(), "EJECTED");
    EXPECT_FALSE(Emulator::ToExit());
    Press({KEY_ESCAPE});
    EXPECT_FALSE(Emulator::ToExit()) << "held, not pressed again";
    Release();
    Press({KEY_ESCAPE});
    EXPECT_TRUE(Emulator::ToExit());
}

TEST_F(HotKeys, EscapeIsTestedBesideTheChain) {
    StartGame();
    Press({KEY_ESCAPE, KEY_F11});
    EXPECT_FALSE(Emulator::IsLoaded());
    EXPECT_EQ(MessageText(), "Emulator Ver: 2.5") << "the chain still ran on this pass";
}

TEST_F(HotKeys, PausePressedOnceActsOnce) {
    StartGame();
    for (int i = 0; i < 5; i++) Press({KEY_P});
    EXPECT_TRUE(Emulator::IsPlayerPaused());
    EXPECT_EQ(MessageText(), "PAUSED");
    Release();
    Press({KEY_P});
    EXPECT_FALSE(Emulator::IsPlayerPaused());
}

TEST_F(HotKeys, OnlyTheFirstPressedKeyOfTheChainActsEachPass) {
    StartGame();
    // P and F11 go down together: pause now, the version on the next pass.
    Press({KEY_P, KEY_F11});
    EXPECT_TRUE(Emulator::IsPlayerPaused());
    EXPECT_EQ(MessageText(), "PAUSED");
    Press({KEY_P, KEY_F11});
    EXPECT_EQ(MessageText(), "Emulator Ver: 2.5");
    EXPECT_TRUE(Emulator::IsPlayerPaused());

    // F2 before F11 and the volume keys: reset first, one key per pass.
    Release();
    Emulator::GetMessage()->timer = 0;
    Press({KEY_KP_PLUS, KEY_F11, KEY_F2});
    EXPECT_EQ(MessageText(), "RESET");
    Press({KEY_KP_PLUS, KEY_F11, KEY_F2});
    EXPECT_EQ(MessageText(), "Emulator Ver: 2.5");
    Press({KEY_KP_PLUS, KEY_F11, KEY_F2});
    EXPECT_EQ(MessageText(), APU::PrintVolume());
    const float volume = APU::gameVolume;
    const std::string shown = MessageText();
    Press({KEY_KP_PLUS, KEY_F11, KEY_F2});
    EXPECT_EQ(APU::gameVolume, volume) << "nothing new while all are held";
    EXPECT_EQ(MessageText(), shown);
    Release();
    Press({KEY_KP_MINUS});
}

TEST_F(HotKeys, GameKeysWithoutAGameAreConsumedSilently) {
    Press({KEY_P});
    Release();
    Press({KEY_F2});
    Release();
    Press({KEY_F5});
    Release();
    Press({KEY_F9});
    EXPECT_EQ(MessageTimer(), 0);
    EXPECT_FALSE(Emulator::IsPlayerPaused());

    // F2 consumed the pass: F11 pressed with it waits for the next pass.
    Release();
    Press({KEY_F2, KEY_F11});
    EXPECT_EQ(MessageTimer(), 0);
    Press({KEY_F2, KEY_F11});
    EXPECT_EQ(MessageText(), "Emulator Ver: 2.5") << "the version shows without a game";
}

TEST_F(HotKeys, ResetKeyResetsTheRunningGame) {
    StartGame();
    Passes(30);
    ASSERT_GT(FrameCounter(), 20);
    Press({KEY_F2});
    EXPECT_EQ(MessageText(), "RESET");
    EXPECT_EQ(FrameCounter(), 0);
    EXPECT_EQ(Emulator::GetValidRewindCount(), 0);
}

TEST_F(HotKeys, RewindFollowsTheKeyOfEitherPlayer) {
    StartGame();
    Passes(41);
    ASSERT_EQ(Emulator::emulatorFrameCount % 2, 1);
    Pass(Keys{KEY_PAGEDOWN});
    EXPECT_TRUE(Emulator::IsRewinding());
    EXPECT_EQ(MessageText(), "REWINDING");
    Passes(4, Keys{KEY_KP_MULTIPLY});
    EXPECT_TRUE(Emulator::IsRewinding()) << "player 2's key keeps it going";
    Pass();  // even count: not yet seen
    Pass();
    EXPECT_FALSE(Emulator::IsRewinding()) << "released on the first odd pass without the key";
}

// F3 while paused runs exactly one frame and the game stays paused; held,
// with Tab, or while running, it adds nothing.
TEST_F(HotKeys, FrameAdvanceRunsOneFrameWhilePaused) {
    StartGame();
    Passes(10);
    Pass(Keys{KEY_P});
    ASSERT_TRUE(Emulator::IsPlayerPaused());
    Passes(3);
    EXPECT_FALSE(Emulator::SteppingFrames()) << "paused: the picture dimmed";
    int frames = FrameCounter();
    Pass(Keys{SDL_SCANCODE_F3});  // read after this pass's frames: the next one advances
    Pass(Keys{SDL_SCANCODE_F3});  // still held: no second frame
    EXPECT_EQ(FrameCounter(), frames + 1);
    EXPECT_TRUE(Emulator::IsPlayerPaused());
    EXPECT_TRUE(Emulator::SteppingFrames()) << "stepping: the picture shown as it is";
    Passes(3);
    EXPECT_EQ(FrameCounter(), frames + 1);
    Pass(Keys{SDL_SCANCODE_F3, KEY_TAB});
    Pass(Keys{KEY_TAB});
    EXPECT_EQ(FrameCounter(), frames + 2) << "fast-forward held: still one frame";
    Pass(Keys{KEY_P});  // running again
    EXPECT_FALSE(Emulator::SteppingFrames());
    frames = FrameCounter();
    Pass(Keys{SDL_SCANCODE_F3});
    Pass();
    EXPECT_EQ(FrameCounter(), frames + 2) << "running: a frame a pass, nothing more";
}

TEST_F(HotKeys, PaletteCyclesOncePerPress) {
    const Palette::Colorspace start = Palette::palette;
    Press({KEY_END, KEY_KP_DIVIDE});
    EXPECT_EQ(Palette::palette, Palette::Colorspace((start + 1) % 8)) << "both keys together: one step";
    Press({KEY_END, KEY_KP_DIVIDE});
    EXPECT_EQ(Palette::palette, Palette::Colorspace((start + 1) % 8)) << "held: no more steps";
    // Releasing one of two held keys and pressing it again is a new press.
    Press({KEY_END});
    Press({KEY_END, KEY_KP_DIVIDE});
    EXPECT_EQ(Palette::palette, Palette::Colorspace((start + 2) % 8));
    Release();
    for (int i = 0; i < 6; i++) {
        Press({KEY_END});
        Release();
    }
    EXPECT_EQ(Palette::palette, start) << "eight presses go round";
}

}  // namespace
}  // namespace program
