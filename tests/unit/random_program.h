// Garbage programs for a board: random bytes mixed with stores to the
// board's registers, the PPU and the sound unit.
#pragma once

#include <random>

#include "unit/helpers.h"

namespace testing_rom {

inline std::vector<uint8_t> RandomProgram(int mapper, std::mt19937& rng) {
    const int prgBanks = 1 << (rng() % 5);    // 16 KB to 256 KB
    const int chrBanks = int(rng() % 3) * 2;  // CHR RAM, 16 KB or 32 KB
    Rom rom(prgBanks, chrBanks, mapper, uint8_t(rng() & 0x09));
    rom.image[8] = uint8_t(rng());
    const size_t prg = rom.prgSize();
    for (size_t i = 0; i < prg;) {
        if (rng() % 3 == 0) {
            // LDA #v; STA addr: aim at the registers that matter.
            static const uint16_t targets[] = {0x8000, 0xA000, 0xC000, 0xE000, 0x9000, 0xB000, 0xD000, 0xF000,
                                               0x5100, 0x5200, 0x5105, 0x6000, 0x2000, 0x2001, 0x2005, 0x2006,
                                               0x2007, 0x4014, 0x4015, 0x4017, 0x4010, 0x4011,
                                               // the registers at $7EF0-$7EFF, and the upper ones of
                                               // the boards that decode four address lines
                                               0x7EF0, 0x7EF4, 0x7EF8, 0x7EFC, 0x9004, 0xB004, 0x8008, 0x800C,
                                               0x6008, 0x600C};
            uint16_t a = uint16_t(targets[rng() % (sizeof targets / sizeof targets[0])] | (rng() & 0x0F03));
            const uint8_t code[] = {0xA9, uint8_t(rng()), 0x8D, uint8_t(a), uint8_t(a >> 8)};
            for (uint8_t b : code)
                if (i < prg) rom.Prg(i++) = b;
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

}  // namespace testing_rom
