// The battery file through the emulator's commands: read before the game's
// first instruction, written on eject and on loading another game, a file of
// the wrong size refused with a message, and save states leaving it alone.
#include <filesystem>

#include "emulator/comforts.h"
#include "harness.h"

namespace program {
namespace {

// Board 4 with the battery bit: each start adds one to $6000, then it counts
// frames at $6001 from its NMI.
std::string WriteBatteryRom(const std::string& name = "Quest.nes") {
    testing_rom::Rom rom(2, 1, 4, 0x02);
    rom.SetVector(0xFFFC, 0xE000);
    rom.SetVector(0xFFFA, 0xE100);
    // INC $6000; LDA #$80; STA $2000; JMP *
    rom.Code(0xE000, {0xEE, 0x00, 0x60, 0xA9, 0x80, 0x8D, 0x00, 0x20, 0x4C, 0x08, 0xE0});
    // INC $6001; RTI
    rom.Code(0xE100, {0xEE, 0x01, 0x60, 0x40});
    std::string path = workDir + "/" + name;
    WriteFile(path, rom.image);
    return path;
}

class BatterySave : public testing::Test {
protected:
    void SetUp() override {
        ResetProgram();
        rom = WriteBatteryRom();
    }
    void TearDown() override { Emulator::Eject(); }
    static std::string SavFile() { return Emulator::GetSavePath() + "Quest.sav"; }
    std::string rom;
};

TEST_F(BatterySave, RamSurvivesEjectAndANewStart) {
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    Passes(5);
    EXPECT_EQ(Cartridge::ReadPRG(0x6000), 1);
    EXPECT_EQ(Emulator::BatteryPath(), SavFile());
    Emulator::Eject();
    std::vector<uint8_t> file = ReadFile(SavFile());
    ASSERT_EQ(file.size(), 8192u);
    EXPECT_EQ(file[0], 1);
    EXPECT_GT(file[1], 0);

    // The start's own increment sees the loaded value: it was there before the first instruction.
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    Passes(2);
    EXPECT_EQ(Cartridge::ReadPRG(0x6000), 2);

    // Loading another game writes this one's first.
    const std::string other = WriteCountingRom("Other.nes");
    ASSERT_TRUE(Emulator::RunGame(other.c_str()));
    EXPECT_EQ(ReadFile(SavFile()).at(0), 2);
    EXPECT_FALSE(Exists(Emulator::GetSavePath() + "Other.sav")) << "board 0 keeps no battery file";
}

TEST_F(BatterySave, WrongSizeFileIsRefusedWithAMessageAndKept) {
    const std::vector<uint8_t> foreign(2048, 0x77);
    WriteFile(SavFile(), foreign);
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    EXPECT_EQ(MessageText(), "BATTERY FILE WRONG SIZE");
    Passes(3);
    EXPECT_EQ(Cartridge::ReadPRG(0x6000), 1) << "the game started with clear RAM";
    Emulator::Eject();
    EXPECT_EQ(ReadFile(SavFile()), foreign);
}

TEST_F(BatterySave, SaveStateLeavesTheFileUntilTheGameWrites) {
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    Passes(3);
    Emulator::Save();
    Emulator::Eject();
    const std::vector<uint8_t> before = ReadFile(SavFile());

    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    Passes(2);  // $6000 is now 2
    Emulator::PlayerPause();
    Emulator::Load();  // back to $6000 = 1, by the state, not by the game
    EXPECT_EQ(Cartridge::ReadPRG(0x6000), 1);
    const std::vector<uint8_t> afterStart = ReadFile(SavFile());
    Emulator::Eject();
    EXPECT_EQ(ReadFile(SavFile()), afterStart) << "the load alone writes nothing";
    EXPECT_EQ(afterStart.at(0), 2);
    EXPECT_NE(afterStart, before);
}

// The self-flashing board 30: each start programs bank 0's first byte with
// itself shifted left (only clearing bits: $EA, $C0, $80, $00), then stops.
std::string WriteFlashRom() {
    testing_rom::Rom rom(2, 0, 30, 0x02);
    rom.SetVector(0xFFFC, 0xE000);
    rom.SetVector(0xFFFA, 0xE100);
    rom.Code(0xE000, {0xA9, 0x01, 0x8D, 0x00, 0xC0, 0xA9, 0xAA, 0x8D, 0x55, 0x95,    // $C000=1, $9555=$AA
                      0xA9, 0x00, 0x8D, 0x00, 0xC0, 0xA9, 0x55, 0x8D, 0xAA, 0xAA,    // $C000=0, $AAAA=$55
                      0xA9, 0x01, 0x8D, 0x00, 0xC0, 0xA9, 0xA0, 0x8D, 0x55, 0x95,    // $C000=1, $9555=$A0
                      0xA9, 0x00, 0x8D, 0x00, 0xC0, 0xAD, 0x00, 0x80, 0x0A, 0x8D,    // bank 0: LDA $8000, ASL
                      0x00, 0x80, 0x4C, 0x2A, 0xE0});                                // STA $8000; JMP *
    rom.Code(0xE100, {0x40});
    std::string path = workDir + "/Flashed.nes";
    WriteFile(path, rom.image);
    return path;
}

TEST_F(BatterySave, TheFlashSurvivesEjectAndStaysAsWrittenAcrossASaveStateLoad) {
    const std::string flashRom = WriteFlashRom();
    const std::vector<uint8_t> image = ReadFile(flashRom);
    const std::string sav = Emulator::GetSavePath() + "Flashed.sav";
    ASSERT_TRUE(Emulator::RunGame(flashRom.c_str()));
    Passes(2);
    EXPECT_EQ(Cartridge::ReadPRG(0x8000), 0xC0);
    Emulator::Save();
    Emulator::Eject();
    std::vector<uint8_t> file = ReadFile(sav);
    ASSERT_EQ(file.size(), 32768u) << "the whole PRG ROM as flashed";
    EXPECT_EQ(file[0], 0xC0);
    EXPECT_EQ(ReadFile(flashRom), image) << "the ROM file is never written";

    ASSERT_TRUE(Emulator::RunGame(flashRom.c_str()));
    Passes(2);
    EXPECT_EQ(Cartridge::ReadPRG(0x8000), 0x80) << "the second start programs over the first";
    // The state from the first run holds no flash: the flash stays as written.
    Emulator::Load();
    EXPECT_EQ(MessageText(), "LOADED");
    EXPECT_EQ(Cartridge::ReadPRG(0x8000), 0x80);
    Passes(2);
    Emulator::Eject();
    EXPECT_EQ(ReadFile(sav).at(0), 0x80);
}

}  // namespace
}  // namespace program
