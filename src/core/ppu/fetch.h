// The background fetch steps and the scroll operations of a rendered line:
// the fetch addresses, the shift-register reload, the four scroll updates
// and the eight-dot tile fetch. The dot-by-dot pipeline (pipeline.cpp) runs
// them one dot at a time; the fast paths that run whole tiles and line ends
// (fast/tile_runs.cpp) run the very same steps, so both inline them from here
// (always: every dot of a rendered line runs some of them).
#pragma once

#include <cstdint>

#include "core/cart/cartridge.h"
#include "core/cpu/signals.h"
#include "core/ppu/console.h"
#include "core/ppu/dots.h"
#include "core/ppu/ppu.h"

namespace PPU {

// ---- fetch addresses -------------------------------------------------------

[[gnu::always_inline]] inline uint16_t NameTableAddress() { return uint16_t(0x2000 | (vRamAddr.addr & 0x0FFF)); }
[[gnu::always_inline]] inline uint16_t AttrTableAddress() {
    return uint16_t(0x23C0 | vRamAddr.nameTableSelect() << 10 | (vRamAddr.coarseY() / 4) << 3 |
                    vRamAddr.coarseX() / 4);
}
[[gnu::always_inline]] inline uint16_t BitMapAddress() {
    return uint16_t((ctrl & CTRL_BG_TABLE ? 0x1000 : 0) + nameTable * 16 + vRamAddr.fineY());
}

// Console timing, dot 257: the first sprite slot's nametable fetch, at v as
// the console's coarse X step of dot 256 leaves it (the design folds that
// step into the horizontal copy).
inline uint16_t SpriteNameTableAddress() {
    uint32_t v = vRamAddr.addr;
    v = (v & 0x1F) == 31 ? (v & ~0x1Fu) ^ 0x0400 : v + 1;
    return uint16_t(0x2000 | (v & 0x0FFF));
}

[[gnu::always_inline]] inline void ReloadShift() {
    bgShiftLow = uint16_t((bgShiftLow & 0xFF00) | bgLow);
    bgShiftHigh = uint16_t((bgShiftHigh & 0xFF00) | bgHigh);
    attrLatchLow = attrTable & 1;
    attrLatchHigh = attrTable & 2;
}

// Console timing, a board watching A12: the fetch at this dot puts `address`
// on the bus (only while rendering: otherwise the bus holds v).
[[gnu::always_inline]] inline void FetchOnBus(uint16_t address) {
    if (watchA12 && EitherRendering()) Cartridge::DriveA12(address, Dots::Position(scanline, ppuCycle));
}
// A $2006 or $2007 access while the PPU does not fetch (rendering off, or
// outside the rendered lines) puts v on the bus; otherwise the bus keeps
// the last fetch's address (switching rendering off leaves it there, as the
// MMC3's line timing shows).
[[gnu::always_inline]] inline void VRamOnBus() {
    if (watchA12 && !(EitherRendering() && scanline <= Dots::kLastVisibleLine))
        Cartridge::DriveA12(uint16_t(vRamAddr.addr), Dots::Position(scanline, ppuCycle));
}
// Dot d of 257-320: slot (d - 257) / 8's garbage nametable fetch or its
// pattern fetch (tile bit 0 picks the table of an 8x16 sprite; an empty
// slot fetches tile $FF).
inline void SpriteFetchOnBus(int32_t d) {
    if (!Dots::SpriteBusDot(d)) return;
    const int32_t k = d - Dots::kSpriteEvalDot;
    if (!(k & 4)) return FetchOnBus(0x2000);
    const Sprite& s = secOAM[k >> 3];
    FetchOnBus(uint16_t(SpriteHeight() == 16 ? (s.tile & 1) << 12 : (ctrl & CTRL_SPRITE_TABLE ? 0x1000 : 0)));
}

// ---- scroll updates (only while rendering) ---------------------------------

[[gnu::always_inline]] inline void HorScroll() {
    if (!EitherRendering()) return;
    if (vRamAddr.coarseX() == 31) {
        vRamAddr.setCoarseX(0);
        vRamAddr.addr ^= 0x0400;
    } else {
        vRamAddr.addr += 1;
    }
}

[[gnu::always_inline]] inline void VertScroll() {
    if (!EitherRendering()) return;
    if (vRamAddr.fineY() < 7) {
        vRamAddr.addr += 0x1000;
        return;
    }
    vRamAddr.setFineY(0);
    uint32_t y = vRamAddr.coarseY();
    if (y == 31) {
        y = 0;
    } else if (y == 29) {
        y = 0;
        vRamAddr.addr ^= 0x0800;
    } else {
        y++;
    }
    vRamAddr.setCoarseY(y);
}

[[gnu::always_inline]] inline void HorUpdate() {
    if (EitherRendering()) vRamAddr.addr = (vRamAddr.addr & ~0x041Fu) | (tempAddr.addr & 0x041F);
}

[[gnu::always_inline]] inline void VertUpdate() {
    if (EitherRendering()) vRamAddr.addr = (vRamAddr.addr & ~0x7BE0u) | (tempAddr.addr & 0x7BE0);
}

// ---- the eight-dot tile fetch ----------------------------------------------

// Console timing: with rendering off the PPU fetches nothing and reloads
// nothing; the registers and latches keep what they held.
[[gnu::always_inline]] inline bool BackgroundIdle() { return CPU::consoleTiming && !BackgroundSeesRendering(EitherRendering()); }

// (The pipeline skips it while BackgroundIdle; the tile runs never run then.)
[[gnu::always_inline]] inline void FetchStep(int step) {
    switch (step) {
        case 1:
            renderAddress = NameTableAddress();
            FetchOnBus(renderAddress);
            ReloadShift();
            break;
        case 2: nameTable = ReadNameTable(renderAddress); break;
        case 3: renderAddress = AttrTableAddress(); break;
        case 4:
            attrTable = ReadNameTable(renderAddress);
            if (vRamAddr.coarseY() & 2) attrTable >>= 4;
            if (vRamAddr.coarseX() & 2) attrTable >>= 2;
            break;
        case 5:
            renderAddress = BitMapAddress();
            FetchOnBus(renderAddress);
            break;
        case 6: bgLow = Cartridge::ReadCHR(renderAddress); break;
        case 7: renderAddress = uint16_t(renderAddress + 8); break;
        case 0:
            bgHigh = Cartridge::ReadCHR(renderAddress);
            HorScroll();
            break;
    }
}

}  // namespace PPU
