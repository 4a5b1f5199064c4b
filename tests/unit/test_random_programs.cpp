// Garbage programs on every board: the CPU runs random bytes mixed with
// stores to the board's registers, the PPU and the sound unit, and the
// machine must come through 120 frames (and a snapshot round trip) intact.
#include <gtest/gtest.h>

#include "core/machine/console.h"
#include "core/machine/joypad.h"
#include "core/machine/savestate.h"
#include "unit/random_program.h"

TEST(RandomPrograms, EveryBoardSurvivesGarbage) {
    std::mt19937 rng(20261218);
    for (int mapper : Cartridge::SupportedBoards()) {
        for (int round = 0; round < 2; round++) {
            std::string reason;
            ASSERT_TRUE(Cartridge::LoadImage(testing_rom::RandomProgram(mapper, rng), "random.nes", reason)) << reason;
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
