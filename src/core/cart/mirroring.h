// Nametable mirroring: how the four nametables of the PPU's address space
// land in the console's 2 KB of nametable memory (CIRAM), as the cartridge
// wires or switches them. The PPU implements these; boards and the cartridge
// set them without seeing the rest of the PPU.
#pragma once

#include <cstdint>

namespace PPU {

enum Mirroring : int32_t { SINGLE_LOWER = 0, SINGLE_UPPER = 1, VERTICAL = 2, HORIZONTAL = 3 };

// The mode a two-bit mirroring register selects on the boards that have one
// (Konami, Sunsoft, Jaleco, Irem and others): 0 vertical, 1 horizontal,
// 2 one-screen from the lower table, 3 one-screen from the upper.
inline constexpr int32_t kMirrorModes[4] = {VERTICAL, HORIZONTAL, SINGLE_LOWER, SINGLE_UPPER};

// The console's nametable page (0 or 1) that nametable `table` (0-3: $2000,
// $2400, $2800, $2C00) shows under `mode`.
constexpr unsigned NametablePage(int32_t mode, unsigned table) {
    switch (mode) {
        case SINGLE_LOWER: return 0;
        case SINGLE_UPPER: return 1;
        case VERTICAL: return table & 1;
        default: return (table >> 1) & 1;
    }
}

void SetMirrorMode(int32_t newMode);
// With CIRAM disabled the nametables are the board's own memory (four-screen
// boards, MMC5), read through Cartridge::ReadExtraRAM.
void DisableCIRAM(bool toDisable);

}  // namespace PPU
