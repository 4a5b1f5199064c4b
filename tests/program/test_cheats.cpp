// Cheats as the player keeps them: codes added, enabled and disabled one by
// one, kept per game in Config/GAME.cheats, and applied from the next frame.
#include <cstring>
#include <string>
#include <vector>

#include "core/cpu/cpu.h"
#include "emulator/cheat_list.h"
#include "harness.h"

namespace program {
namespace {

// Board 0 with 16 KB of program ROM: the byte at $C100 is copied to $10 and
// $12 counts up, for ever.
std::string WriteCheatRom() {
    std::vector<uint8_t> rom(16 + 16384 + 8192, 0);
    const uint8_t header[] = {'N', 'E', 'S', 0x1A, 1, 1, 0x00, 0x00};
    std::memcpy(rom.data(), header, sizeof header);
    uint8_t* prg = rom.data() + 16;
    const uint8_t program[] = {0xAD, 0x00, 0xC1, 0x85, 0x10, 0xE6, 0x12, 0x4C, 0x00, 0xC0};
    std::memcpy(prg, program, sizeof program);
    prg[0x100] = 0x11;
    for (int v = 0x3FFA; v < 0x4000; v += 2) prg[v + 1] = 0xC0;
    const std::string path = workDir + "/cheat.nes";
    WriteFile(path, rom);
    return path;
}

class CheatList : public testing::Test {
protected:
    void SetUp() override {
        ResetProgram();
        std::remove((Emulator::GetConfigPath() + "cheat.cheats").c_str());
        ASSERT_TRUE(Emulator::RunGame(WriteCheatRom().c_str()));
        Passes(2);
    }
    void TearDown() override { Emulator::Eject(); }
    static std::string Add(const std::string& code) {
        std::string error;
        Emulator::AddCheat(code, error);
        return error;
    }
};

TEST_F(CheatList, CodesChangeTheGameFromTheNextFrameAndDisabledChangeNothing) {
    EXPECT_EQ(CPU::ram[0x10], 0x11);
    struct Step {
        const char* code;
        uint8_t seen;
    };
    const Step steps[] = {
        {"OPAGAO", 0x99},    // six letters: $C100 reads $99
        {"OPEGAPPO", 0x99},  // eight: the same where the cartridge holds $11
        {"OPEGAPIS", 0x11},  // ... and not where it holds another byte
        {"C100:77", 0x77},   // raw, on program ROM
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        ASSERT_EQ(Add(steps[i].code), "") << steps[i].code;
        Pass();
        EXPECT_EQ(CPU::ram[0x10], steps[i].seen) << steps[i].code;
        Emulator::SetCheatOn(i, false);
        Pass();
        EXPECT_EQ(CPU::ram[0x10], 0x11) << steps[i].code << " disabled";
    }
    ASSERT_EQ(Add("0012:63"), "");
    Pass();
    EXPECT_EQ(CPU::ram[0x12], 0x63) << "RAM codes are stored after each frame";
    EXPECT_NE(Add("opagao"), "") << "a code the list has already";
    EXPECT_NE(Add("SXIOPB").find("not a Game Genie letter"), std::string::npos);
    EXPECT_EQ(Emulator::CheatList().size(), 5u);
}

TEST_F(CheatList, AGamesListIsKeptInItsFileAndABadLineIsKept) {
    ASSERT_EQ(Add("OPAGAO"), "");
    ASSERT_EQ(Add("0012:63"), "");
    Emulator::SetCheatOn(1, false);
    const std::string path = Emulator::CheatFilePath();
    EXPECT_EQ(path, Emulator::GetConfigPath() + "cheat.cheats");
    const std::vector<uint8_t> bytes = ReadFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "on OPAGAO\noff 0012:63\n");
    // Damaged by hand: the bad line is named, kept, and the rest still taken.
    const std::string edited = "on OPAGAO\nmaybe SXIOPO\noff 0012:63\n";
    WriteFile(path, std::vector<uint8_t>(edited.begin(), edited.end()));
    Emulator::Eject();
    EXPECT_TRUE(Emulator::CheatList().empty());
    Passes(2);
    ASSERT_TRUE(Emulator::RunGame(WriteCheatRom().c_str()));
    ASSERT_EQ(Emulator::CheatList().size(), 2u);
    EXPECT_TRUE(Emulator::CheatList()[0].on);
    EXPECT_FALSE(Emulator::CheatList()[1].on);
    Passes(2);
    EXPECT_EQ(CPU::ram[0x10], 0x99) << "in effect from power-on";
    Emulator::RemoveCheat(0);
    const std::vector<uint8_t> after = ReadFile(path);
    EXPECT_EQ(std::string(after.begin(), after.end()), "off 0012:63\nmaybe SXIOPO\n");
}

// The same frames with a code in the list but off, and with none: every
// byte of work RAM (the counter included) and the picture alike.
TEST_F(CheatList, AListOfDisabledCodesRunsExactlyAsNone) {
    auto run = [] {
        EXPECT_TRUE(Emulator::RunGame(WriteCheatRom().c_str()));
        Passes(20);
        std::vector<uint8_t> seen(CPU::ram, CPU::ram + 2048);
        for (int y = 0; y < 240; y += 16) seen.push_back(uint8_t(PixelAt(128, y)));
        return seen;
    };
    const std::vector<uint8_t> plain = run();
    ASSERT_EQ(Add("OPAGAO"), "");
    Emulator::SetCheatOn(0, false);
    EXPECT_EQ(run(), plain);
}

}  // namespace
}  // namespace program
