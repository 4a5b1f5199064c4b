// F12: the console's picture as it is (colour set applied, scanlines or not)
// in Screenshots/GAME-YYYYMMDD-HHMMSS.png, the same file the headless runner
// writes for the same frame.
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "core/ppu/palette.h"
#include "harness.h"

namespace program {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Screenshots() {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Emulator::GetScreenshotPath(), ec)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

class Screenshot : public testing::Test {
protected:
    void SetUp() override {
        ResetProgram();
        fs::remove_all(Emulator::GetScreenshotPath());
        demo = workDir + "/Moth Demo.nes";
        fs::copy_file(QUILLMOTH_DEMO, demo, fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        Emulator::Eject();
        Emulator::drawScanlines = false;
        Palette::SetPalette(Palette::NES_COMP);
    }
    std::string demo;
};

TEST_F(Screenshot, F12WritesTheFrameTheRunnerWrites) {
    constexpr int kFrames = 150;
    ASSERT_TRUE(Emulator::RunGame(demo.c_str()));
    Palette::SetPalette(Palette::GAMEBOY);
    Emulator::drawScanlines = true;  // on screen only
    Passes(kFrames - 1);
    Pass(Keys{KEY_F12});  // frame 150 runs, then the key is read
    EXPECT_EQ(MessageText(), "SCREENSHOT SAVED");
    const std::vector<fs::path> shots = Screenshots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(std::regex_match(shots[0].filename().string(), std::regex(R"(Moth Demo-\d{8}-\d{6}\.png)")))
        << shots[0];

    const std::string expected = workDir + "/runner.png";
    const std::string command = std::string(QUILLMOTH_RUNNER) + " --frames " + std::to_string(kFrames) +
                                " --palette 2 --png '" + expected + "' '" + demo + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(ReadFile(shots[0].string()), ReadFile(expected));
}

TEST_F(Screenshot, SecondShotInTheSameSecondGetsItsOwnFileAndNoGameTakesNone) {
    Pass(Keys{KEY_F12});
    EXPECT_TRUE(Screenshots().empty()) << "no game, no picture";
    EXPECT_NE(MessageText(), "SCREENSHOT SAVED");

    ASSERT_TRUE(Emulator::RunGame(demo.c_str()));
    Passes(3);
    const std::string first = Emulator::SaveScreenshot();
    const std::string second = Emulator::SaveScreenshot();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(Screenshots().size(), 2u);
    EXPECT_EQ(ReadFile(first), ReadFile(second));
}

}  // namespace
}  // namespace program
