// Emulator state and commands: start-up, loading, power, pauses, eject, the
// pass counter, the volume and the title.
#include <filesystem>

#include "core/apu/apu.h"
#include "harness.h"

namespace program {
namespace {

class EmulatorState : public testing::Test {
protected:
    void SetUp() override { ResetProgram(); }
};

TEST_F(EmulatorState, FoldersAreCreatedBelowTheWorkingDirectory) {
    std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(Emulator::GetSavePath(), cwd + "/Savestates/");
    EXPECT_EQ(Emulator::GetConfigPath(), cwd + "/Config/");
    EXPECT_TRUE(std::filesystem::is_directory(cwd + "/Resources/"));

    // A folder removed meanwhile comes back with the next set-up; a file in
    // its place counts as present and is left alone.
    std::filesystem::remove_all(cwd + "/Savestates");
    std::filesystem::remove_all(cwd + "/Config");
    WriteFile(cwd + "/Config", {'x'});
    Emulator::SetDirectories();
    EXPECT_TRUE(std::filesystem::is_directory(cwd + "/Savestates/"));
    EXPECT_TRUE(std::filesystem::is_regular_file(cwd + "/Config"));
    EXPECT_EQ(ReadFile(cwd + "/Config"), std::vector<uint8_t>{'x'});
    std::filesystem::remove(cwd + "/Config");
    Emulator::SetDirectories();
    EXPECT_TRUE(std::filesystem::is_directory(cwd + "/Config/"));
}

TEST_F(EmulatorState, ResourcesComeFromBesideTheProgramWhenTheWorkingFolderHasNoFont) {
    std::string cwd = std::filesystem::current_path().string();
    EXPECT_FALSE(Exists(cwd + "/Resources/Sans.ttf"));
    EXPECT_NE(Emulator::GetResourcesPath(), cwd + "/Resources/");
    EXPECT_TRUE(Exists(Emulator::GetResourcesPath() + "Sans.ttf"));
    EXPECT_TRUE(Exists(Emulator::GetResourcesPath() + "backdrop.quilpic"));
    EXPECT_TRUE(Exists(Emulator::GetResourcesPath() + "error_mapper.quilpic"));
}

TEST_F(EmulatorState, SetupWiresTheConsoleToThisLayer) {
    EXPECT_EQ(Host::newFrame, &Emulator::NewFrame);
    EXPECT_EQ(Host::newDebugFrame, &Emulator::NewDebugFrame);
    EXPECT_NE(soundAfterSetup, nullptr) << "samples go to the audio queue";
    Host::ShowMessage("SPEED: x1.50");
    EXPECT_EQ(MessageText(), "SPEED: x1.50");
    Emulator::emulatorFrameCount = 90;
    EXPECT_EQ(Host::GetFrameCount(30), 3u);
    EXPECT_NE(Emulator::GetMessage()->font, nullptr);
    EXPECT_EQ(Dev::GetMessage()->font, Emulator::GetMessage()->font);
    EXPECT_EQ(Emulator::GetMessage()->renderer, renderer);
    EXPECT_EQ(Dev::GetMessage()->renderer, renderer);
}

TEST_F(EmulatorState, TitleAndVersion) {
    EXPECT_EQ(Emulator::GetVersionNumber(), "2.5");
    EXPECT_EQ(Emulator::GetEmulatorTitle(), "Quillmoth  2.5");
}

TEST_F(EmulatorState, RunGamePowersOnAndClearsErrorAndPauses) {
    std::string rom = WriteCountingRom();
    Emulator::displayError = true;
    Emulator::emulatorPlayerPaused = true;
    Emulator::emulatorRewindPaused = true;
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    EXPECT_TRUE(Emulator::IsLoaded());
    EXPECT_FALSE(Emulator::displayError);
    EXPECT_FALSE(Emulator::IsPaused());
    Passes(10);
    EXPECT_GE(FrameCounter(), 9);
    EXPECT_EQ(MessageTimer(), 0) << "starting a game shows no message";
}

TEST_F(EmulatorState, FailedLoadsShowTheErrorPictureUntilALoadSucceeds) {
    std::string good = WriteCountingRom();
    ASSERT_TRUE(Emulator::RunGame(good.c_str()));

    // Unreadable file: the message of the cartridge code, the game stops.
    EXPECT_FALSE(Emulator::RunGame((workDir + "/no such file.nes").c_str()));
    EXPECT_TRUE(Emulator::displayError);
    EXPECT_FALSE(Emulator::IsLoaded());
    EXPECT_EQ(MessageText(), "Error Grabbing ROM");

    // Damaged images say what is wrong with them.
    struct Damage {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<uint8_t> cut = ReadFile(good);
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> noProgram = ReadFile(good);
    noProgram[4] = 0;
    for (const Damage& d : {Damage{std::vector<uint8_t>(64, 'x'), "NOT AN iNES ROM"}, Damage{cut, "ROM FILE IS CUT SHORT"},
                            Damage{noProgram, "ROM HAS NO PROGRAM"}}) {
        WriteFile(workDir + "/damaged.nes", d.bytes);
        EXPECT_FALSE(Emulator::RunGame((workDir + "/damaged.nes").c_str()));
        EXPECT_EQ(MessageText(), d.message);
        EXPECT_FALSE(Emulator::IsLoaded());
    }

    // Unsupported board: the picture, and the board's number.
    Emulator::GetMessage()->timer = 0;
    std::string odd = WriteCountingRom("odd board.nes", 200);
    EXPECT_FALSE(Emulator::RunGame(odd.c_str()));
    EXPECT_TRUE(Emulator::displayError);
    EXPECT_EQ(MessageText(), "BOARD 200 IS NOT SUPPORTED");

    // Eject has nothing to stop: the picture stays, nothing is shown.
    Emulator::GetMessage()->timer = 0;
    Emulator::Eject();
    EXPECT_TRUE(Emulator::displayError);
    EXPECT_EQ(MessageTimer(), 0);

    EXPECT_TRUE(Emulator::RunGame(good.c_str()));
    EXPECT_FALSE(Emulator::displayError);
    EXPECT_TRUE(Emulator::IsLoaded());
}

TEST_F(EmulatorState, EjectOnlyWithAGame) {
    Emulator::Eject();
    EXPECT_EQ(MessageTimer(), 0);
    EXPECT_FALSE(Emulator::IsLoaded());

    std::string rom = WriteCountingRom();
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    Passes(5);
    Emulator::Eject();
    EXPECT_FALSE(Emulator::IsLoaded());
    EXPECT_EQ(MessageText(), "EJECTED");
    EXPECT_EQ(MessageTimer(), Emulator::kMessagePasses);
    int counter = FrameCounter();
    Passes(5);
    EXPECT_EQ(FrameCounter(), counter) << "no frames run without a game";
}

TEST_F(EmulatorState, PauseShowsPausedResumeShowsNothing) {
    std::string rom = WriteCountingRom();
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    Emulator::PlayerPause();
    EXPECT_TRUE(Emulator::IsPlayerPaused());
    EXPECT_TRUE(Emulator::IsPaused());
    EXPECT_EQ(MessageText(), "PAUSED");
    int counter = FrameCounter();
    Passes(3);
    EXPECT_EQ(FrameCounter(), counter);

    Emulator::GetMessage()->timer = 0;
    Emulator::PlayerPause();
    EXPECT_FALSE(Emulator::IsPaused());
    EXPECT_EQ(MessageTimer(), 0);
    Passes(3);
    EXPECT_GT(FrameCounter(), counter);
}

TEST_F(EmulatorState, ResetKeepsThePlayersPauseAndReleasesTheRewindHold) {
    std::string rom = WriteCountingRom();
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    Passes(20);
    Emulator::PlayerPause();
    Emulator::RewindPause(true);
    Emulator::Reset();
    EXPECT_TRUE(Emulator::IsPlayerPaused());
    EXPECT_FALSE(Emulator::emulatorRewindPaused);
    EXPECT_EQ(FrameCounter(), 0) << "a reset is a full power cycle";
    EXPECT_EQ(Emulator::GetValidRewindCount(), 0);

    // Starting a ROM while paused clears the pause.
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    EXPECT_FALSE(Emulator::IsPlayerPaused());
}

TEST_F(EmulatorState, PassCounterCountsEveryPass) {
    Passes(10);
    EXPECT_EQ(Emulator::GetFrameCount(4), 2);
    EXPECT_EQ(Emulator::GetFrameCount(1), 10);
    EXPECT_EQ(Emulator::GetFrameCount(0), 10) << "a zero slice counts as one";
    std::string rom = WriteCountingRom();
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    Emulator::PlayerPause();
    Passes(6);
    EXPECT_EQ(Emulator::GetFrameCount(1), 16) << "paused passes count too";
    EXPECT_EQ(Host::GetFrameCount(8), 2u) << "the console reads the same counter";
}

TEST_F(EmulatorState, VolumeStepsShowTheVolumeText) {
    float before = APU::gameVolume;
    Emulator::AdjustVolume(true);
    std::string first = MessageText();
    EXPECT_EQ(first, APU::PrintVolume());
    EXPECT_NEAR(APU::gameVolume, before + 0.1f, 1e-5);
    Emulator::AdjustVolume(true);
    EXPECT_EQ(MessageText(), APU::PrintVolume());
    EXPECT_NE(MessageText(), first) << "the second step replaces the first text";
    EXPECT_EQ(MessageTimer(), Emulator::kMessagePasses);
    Emulator::AdjustVolume(false);
    Emulator::AdjustVolume(false);
    EXPECT_NEAR(APU::gameVolume, before, 1e-5);
}

TEST_F(EmulatorState, SaveAndLoadWithoutAFileChangeNothing) {
    std::string rom = WriteCountingRom("never saved.nes");
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    Passes(8);
    int counter = FrameCounter();
    Emulator::Load();
    EXPECT_EQ(FrameCounter(), counter);
    EXPECT_EQ(MessageText(), "SLOT 0 IS EMPTY");
    // Without a save folder nothing can be written, and the user is told.
    std::filesystem::remove_all(Emulator::GetSavePath());
    Emulator::Save();
    EXPECT_EQ(MessageText(), "SAVE FAILED");
}

TEST_F(EmulatorState, ShutDownIsFinal) {
    EXPECT_FALSE(Emulator::ToExit());
    Emulator::ShutDown();
    EXPECT_TRUE(Emulator::ToExit());
    Passes(2);
    EXPECT_TRUE(Emulator::ToExit());
}

}  // namespace
}  // namespace program
