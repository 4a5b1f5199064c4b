// Board 25: Konami VRC4 with the VRC4b or VRC4d wiring, and the VRC2c: 1 KB
// CHR and 8 KB PRG banking with an interrupt counter clocked by the CPU.
#pragma once

#include "core/boards/konami/vrc.h"

// Board 25: CHR bank numbers written in 4-bit halves, two PRG banks with a
// swap mode, four mirroring modes, PRG RAM, and an up-counter that runs once
// per scanline (through a 341-dot prescaler) or once per CPU cycle: the
// VRC2/VRC4 of boards 21-23 (vrc.h) on its own wirings, with departures.
//
// Wirings: NES 2.0 submapper 1 VRC4b (the chip's register lines A0, A1 on
// CPU A1, A0), 2 VRC4d (A3, A2), 3 VRC2c (A1, A0; a VRC2: no swap mode, no
// counter, four bits in a CHR bank's high half). An iNES image decodes
// VRC4d's A3 and A2 and, beside them, CPU A0 as the chip's A0 and A1 as its
// A1: $x000, $x008, $x004, $x00C reach the four registers as on the VRC4d
// board, and $x000-$x003 in order.
//
// Deliberate, where boards 21-23 follow the chip:
// - The counter fires when it counts up to 222 and is then reloaded, where
//   the hardware's 8-bit counter fires on its overflow from $FF; a game thus
//   sees its interrupt 34 clocks earlier than on the hardware (256 - latch
//   clocks after a reload there).
// - The latch writes also acknowledge, and every control write restarts the
//   counter from the latch (on the hardware the latch writes leave the line
//   alone and only an enabling write restarts).
// - Registers 1 and 3 of $9000 act as 0 (mirroring) and 2 (swap mode).
// - An iNES image takes CPU A0 as the chip's A0 and A1 as its A1, where the
//   VRC4b and VRC2c boards cross them (their submappers follow the boards):
//   $B001 is the high half of CHR bank 0, $F001 the latch's high half, $F002
//   the control, as this board has always decoded them.
// Save states and our board_vrc4.s fixture rely on them. Save layout:
// KonamiVrc's, the counter an int16 (it runs through the 16-bit range from
// a latch of 222 or more).
class Mapper25 : public KonamiVrc {
public:
    static constexpr Departures kDepartures{222, true, true, true};
    explicit Mapper25(std::vector<uint8_t> image) : KonamiVrc(std::move(image), 25, kDepartures) {}
};
