// What the PPU does differently in console timing (CPU::consoleTiming), and
// the state it keeps for it beyond the fixed record (the save state's "CONS"
// section holds it, cpu/console/record.cpp):
//
// - Vertical blank races: a $2002 read one dot before the flag is set reads
//   it clear and keeps it (and the NMI) from being set that frame; a read in
//   the cycle that sets it, or a $2000 write that disables the NMI there,
//   takes the NMI back before the CPU samples its input. Enabling the NMI
//   as the pre-render line clears the flag in the same cycle raises none.
// - The odd frame's pre-render line drops its last dot when rendering is on
//   at its dot 338.
// - The register latch (what write-only registers read back) is driven bit
//   by bit as the console's is, and each bit fades to 0 some 600 ms after it
//   was last driven.
// - Palette cells keep six bits and power up with the console's contents; a
//   palette read fills the read buffer with the nametable byte below it.
// - $2007 during rendering steps coarse X and Y instead of v by 1 or 32.
// - Eight sprites a line (unless sixteenSprites), with the overflow flag as
//   the console's evaluation sets it, at its dot.
// - The colour emphasis bits dim the picture.
// - A board that watches PPU address line A12 (BoardNeeds::a12) hears the
//   line change as the console's fetches drive it: the background's pattern
//   fetches at their dots, the eight sprite fetches at dots 257-320 (the
//   design makes them all at dot 321), and the VRAM address v that $2006
//   and $2007 accesses put there while the PPU does not fetch. It then gets
//   no scanline signal.
#pragma once

#include <cstdint>

namespace PPU {

struct ConsoleState {
    bool skipLastDot = false;       // decided at dot 338 of the odd pre-render line
    bool vblankSuppressed = false;  // a read one dot before the flag: no flag, no NMI this frame
    int16_t overflowDot = -1;       // the dot of this line at which the evaluation sets the overflow flag
    uint32_t latchDriven[8] = {};   // the bus cycle each latch bit was last driven
};
extern ConsoleState consoleState;

// Console timing shows up to 16 sprites a line when set (the overflow flag
// stays the console's); the design's timing always shows 16.
extern bool sixteenSprites;

// Console timing on a board that watches A12 (set by the frame loop for the
// frame it runs; false in the design's timing).
extern bool watchA12;

inline constexpr int32_t kLatchDecayCycles = 1789773 * 6 / 10;  // about 600 ms

// The console's power-up palette (the contents the public power-up test reads).
inline constexpr uint8_t kPowerUpPalette[32] = {
    0x09, 0x01, 0x00, 0x01, 0x00, 0x02, 0x02, 0x0D, 0x08, 0x10, 0x08, 0x24, 0x00, 0x00, 0x04, 0x2C,
    0x09, 0x01, 0x34, 0x03, 0x00, 0x04, 0x00, 0x14, 0x08, 0x3A, 0x00, 0x02, 0x00, 0x20, 0x2C, 0x08,
};

}  // namespace PPU
