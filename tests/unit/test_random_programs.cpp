// Garbage programs on every board: the CPU runs random bytes mixed with
// stores to the board's registers, the PPU and the sound unit, and the
// machine must come through 120 frames (and a snapshot round trip) intact.
#include <gtest/gtest.h>

#include <random>

#include "core/joypad.h"
#include "unit/helpers.h"

namespace {

std::vector<uint8_t> RandomProgram(int mapper, std::mt19937& rng) {
    const int prgBanks = 1 << (rng() % 5);  // 16 KB to 256 KB
    const int chrBanks = int(rng() % 3) * 2;  // CHR RAM, 16 KB or 32 KB
    testing_rom::Rom rom(prgBanks, chrBanks, mapper, uint8_t(rng() & 0x09));
    rom.image[8] = uint8_t(rng());
    const size_t prg = rom.prgSize();
    for (size_t i = 0; i < prg;) {
        if (rng() % 3 == 0) {
            // LDA #v; STA addr: aim at the registers that matter.
            static const uint16_t targets[] = {0x8000, 0xA000, 0xC000, 0xE000, 0x9000, 0xB000, 0xD000, 0xF000,
                                               0x5100, 0x5200, 0x5105, 0x6000, 0x2000, 0x2001, 0x2005, 0x2006,
                                               0x2007, 0x4014, 0x4015, 0x4017, 0x4010, 0x4011};
            uint16_t a = uint16_t(targets[rng() % (sizeof targets / sizeof targets[0])] | (rng() & 0x0F03));
            const uint8_t code[] = {0xA9, uint8_t(rng()), 0x8D, uint8_t(a), uint8_t(a >> 8)};
            for (uint8_t b : code) if (i < prg) rom.Prg(i++) = b;
        } else {
            rom.Prg(i++) = uint8_t(rng());
        }
    }
    for (size_t i = 0; i < size_t(chrBanks) * 8192; i++) rom.Chr(i) = uint8_t(rng());
    // Vectors of every 16 KB bank point into its own bank, wherever it lands.
    for (size_t bank = 0; bank < prg; bank += 16384)
        for (size_t v = 0x3FFA; v < 0x4000; v += 2) rom.Prg(bank + v) = 0x00, rom.Prg(bank + v + 1) = 0xC0;
    return rom.image;
}

}  // namespace

TEST(RandomPrograms, EveryBoardSurvivesGarbage) {
    const int boards[] = {0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 25, 64, 66, 69};
    std::mt19937 rng(20261218);
    for (int mapper : boards) {
        for (int round = 0; round < 2; round++) {
            std::string reason;
            ASSERT_TRUE(Cartridge::LoadImage(RandomProgram(mapper, rng), "random.nes", reason)) << reason;
            Console::PowerOn();
            for (int frame = 0; frame < 120; frame++) {
                Joypad::input[0] = uint8_t(rng());
                CPU::RunFrame();
                if (frame == 60) {
                    CPU::SaveData record = CPU::GrabSaveData();
                    ASSERT_TRUE(CPU::CheckSaveData(record, reason)) << "board " << mapper << ": " << reason;
                    CPU::LoadSaveData(record);
                }
            }
            EXPECT_GE(PPU::scanline, -1) << "board " << mapper;
            EXPECT_LE(PPU::scanline, 260) << "board " << mapper;
        }
    }
    Joypad::input[0] = 0;
}
