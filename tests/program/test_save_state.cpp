// Saving and loading the running game's state through the commands and hot
// keys: file name, file format, messages, a failed write.
#include <zlib.h>

#include <filesystem>

#include "harness.h"
#include "core/machine/savestate.h"

namespace program {
namespace {

class SaveState : public testing::Test {
protected:
    void SetUp() override {
        ResetProgram();
        std::filesystem::create_directories(workDir + "/roms/a");
        std::filesystem::create_directories(workDir + "/roms/b");
        rom = WriteCountingRom("roms/a/Some Game.nes");
        ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    }
    static std::string SaveFile() { return Emulator::GetSavePath() + "Some Game.quilsav"; }
    std::string rom;
};

TEST_F(SaveState, SaveThenLoadReturnsToTheSavedMoment) {
    Passes(30);
    Emulator::Save();
    EXPECT_EQ(MessageText(), "SAVED");
    ASSERT_TRUE(Exists(SaveFile()));
    EXPECT_FALSE(Exists(SaveFile() + ".tmp"));
    int saved = FrameCounter();
    Passes(25);
    ASSERT_NE(FrameCounter(), saved);

    Emulator::PlayerPause();
    int validBefore = Emulator::GetValidRewindCount();
    Emulator::Load();
    EXPECT_EQ(MessageText(), "LOADED");
    EXPECT_EQ(FrameCounter(), saved);
    EXPECT_TRUE(Emulator::IsPlayerPaused()) << "loading keeps the pause";
    EXPECT_EQ(Emulator::GetValidRewindCount(), validBefore) << "and the rewind history";
}

// The record, then its extension: for board 0, which has no memory past
// the record, the 12-byte header alone ("QMXT", version 1, length 12).
TEST_F(SaveState, FileIsOneZlibStreamOfTheMachineRecordAndItsExtension) {
    Passes(10);
    Emulator::Save();
    std::vector<uint8_t> file = ReadFile(SaveFile());
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[0], 0x78);
    EXPECT_EQ(file[1], 0x9C);
    std::vector<uint8_t> raw(30000);
    uLongf size = uLongf(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &size, file.data(), uLong(file.size())), Z_OK);
    // The extension holds only the game's identity: an optional section of 48 bytes.
    ASSERT_EQ(size, sizeof(CPU::SaveData) + 12 + 12 + 48);
    EXPECT_EQ(sizeof(CPU::SaveData), 25288u);
    const std::vector<uint8_t> extension(raw.begin() + long(sizeof(CPU::SaveData)), raw.begin() + long(sizeof(CPU::SaveData)) + 24);
    EXPECT_EQ(extension, (std::vector<uint8_t>{'Q', 'M', 'X', 'T', 1, 0, 0, 0, 72, 0, 0, 0, 'G', 'A', 'M', 'E', 1, 0, 0, 0, 48, 0, 0, 0}));
}

TEST_F(SaveState, GamesOfTheSameNameShareOneFile) {
    Passes(10);
    Emulator::Save();
    int first = FrameCounter();
    std::string other = WriteCountingRom("roms/b/Some Game.nes");
    ASSERT_TRUE(Emulator::RunGame(other.c_str()));
    EXPECT_EQ(FrameCounter(), 0);
    Emulator::Load();
    EXPECT_EQ(MessageText(), "LOADED");
    EXPECT_EQ(FrameCounter(), first);
}

TEST_F(SaveState, FailedWriteKeepsThePreviousFile) {
    Passes(10);
    Emulator::Save();
    const std::vector<uint8_t> before = ReadFile(SaveFile());
    const int saved = FrameCounter();
    Passes(10);

    // The temporary file cannot be made: the save fails and says so.
    std::filesystem::create_directory(SaveFile() + ".tmp");
    Emulator::Save();
    EXPECT_EQ(MessageText(), "SAVE FAILED");
    EXPECT_EQ(ReadFile(SaveFile()), before);
    std::filesystem::remove(SaveFile() + ".tmp");

    Emulator::Load();
    EXPECT_EQ(MessageText(), "LOADED");
    EXPECT_EQ(FrameCounter(), saved);
}

TEST_F(SaveState, PauseAndSaveKeysTogetherActOnConsecutivePasses) {
    Passes(10);
    Pass(Keys{KEY_P, KEY_F5});
    EXPECT_TRUE(Emulator::IsPlayerPaused());
    EXPECT_EQ(MessageText(), "PAUSED");
    EXPECT_FALSE(Exists(SaveFile()));
    Pass(Keys{KEY_P, KEY_F5});
    EXPECT_TRUE(Exists(SaveFile()));
    EXPECT_EQ(MessageText(), "SAVED");
    EXPECT_TRUE(Emulator::IsPlayerPaused());

    // F9 loads; without a game F5 and F9 do nothing.
    Pass();
    Pass(Keys{KEY_F9});
    EXPECT_EQ(MessageText(), "LOADED");
    Emulator::Eject();
    std::filesystem::remove(SaveFile());
    Emulator::GetMessage()->timer = 0;
    Pass(Keys{KEY_F5});
    EXPECT_FALSE(Exists(SaveFile()));
    EXPECT_EQ(MessageTimer(), 0);  // no game: the key does nothing
}

TEST_F(SaveState, DamagedFileIsRefusedAndTheGameRunsOn) {
    Passes(10);
    WriteFile(SaveFile(), std::vector<uint8_t>(500, 0x78));
    int counter = FrameCounter();
    Emulator::Load();
    EXPECT_EQ(MessageText(), "LOAD FAILED");
    EXPECT_EQ(FrameCounter(), counter);
    EXPECT_TRUE(Emulator::IsLoaded());
}

}  // namespace
}  // namespace program
