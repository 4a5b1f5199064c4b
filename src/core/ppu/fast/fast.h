// What the PPU's fast paths (this folder) offer the rest of the core: the
// lazily run PPU and its event schedule (catch_up.cpp), the answer to a
// $2002 read with dots still owed (status_prediction.cpp), and the tile
// runs' colour tables (tile_runs.cpp). The model of the hardware (ppu.cpp,
// pipeline.cpp, sprites.cpp) calls in here only at its few hooks: a register
// access brings the PPU up to date (or answers with the dots still owed), a
// reset or a snapshot load drops the owed dots, a colour change reaches the
// tile runs' colours. CPU::fastPaths = false runs none of it but these hooks,
// which then find nothing owed.
#pragma once

#include <cstdint>

namespace PPU {

// ---- lazy running (catch_up.cpp) ----------------------------------------------

// The frame loop runs the PPU lazily: each CPU cycle adds three dots to
// pendingDots, and the dots are run before anything can observe the PPU (a
// register access, a cartridge access, the end of the frame) and before the
// cycle in which the PPU itself does something the CPU sees (the NMI at
// vertical blank, the board's scanline signal). The result is the same as
// running three dots before every CPU cycle.
extern int32_t pendingDots;
// A lower bound of the dots until the next such event (run once pendingDots reaches it).
extern int32_t dotsToEvent;
void CatchUp();
// CatchUp without the new schedule, for a caller that schedules itself
// before the CPU runs on.
void RunOwedDots();
// Set by every CatchUp; a board hook that depends only on the PPU's position
// and rendering clears it when it runs.
extern bool caughtUp;
void ScheduleEvents();
// Runs n dots, taking the quiet stretches of a line in one go.
void RunDots(int32_t n);
// Whether a register write changes nothing the owed dots look at, so that
// they may stay owed and run after it as they would have run before it.
// secondWrite: the $2005/$2006 write toggle before the write.
bool WriteLeavesOwedDots(uint16_t address, uint8_t val, bool secondWrite);

// ---- status prediction (status_prediction.cpp) ----------------------------------

// True when running the owed dots could not change the status register nor
// the way a $2002 read answers: no vertical blank edge, no sprite overflow
// and no possible sprite 0 hit among them. The read can then be answered
// with the dots still owed.
bool StatusSettledOver(int32_t dots);
inline bool StatusSettledOverPendingDots() { return StatusSettledOver(pendingDots); }
// Whether the last $2002 read was answered that way.
extern bool statusReadPredicted;

// ---- tile runs (tile_runs.cpp) ------------------------------------------------

// Brings the tile runs' background colours in line with paletteCache (after
// any change to it).
void RefreshBackgroundColors();

}  // namespace PPU
