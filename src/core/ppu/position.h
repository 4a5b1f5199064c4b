// Where the PPU is in its frame and whether it renders: what a board that
// watches the picture (MMC5's frame and sprite-fetch detection) reads, kept
// apart from ppu.h so that a change to the PPU rebuilds no board. A board
// reading these must declare BoardNeeds::READS_PPU, so that the lazily run
// PPU is brought up to date before it looks.
#pragma once

#include <cstdint>

namespace PPU {

extern int32_t scanline, ppuCycle;
extern uint8_t mask;

// PPUMASK's background and sprite enables.
inline constexpr uint8_t kRenderingEnables = 0x18;

inline int32_t GetCycle() { return ppuCycle; }
// Lines 1-260 (1-310 on PAL and the Dendy) as they are; the pre-render line
// and line 0 as 0.
inline int32_t GetScanline() { return scanline >= 1 ? scanline : 0; }
inline bool EitherRendering() { return mask & kRenderingEnables; }
inline bool IsRendering() { return EitherRendering(); }

}  // namespace PPU
