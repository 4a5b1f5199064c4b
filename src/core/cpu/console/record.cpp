// Console timing's part of a save state: the "CONS" section of the record's
// extension (machine/record_extension.h), 56 bytes (layout 2; layout 1, the
// first 20 alone, still loads, with the picture unit's part as at power-on):
//   0  1  layout version (2)
//   1  8  the interrupt poll now, before; two zero bytes; the sound unit's
//         IRQ output; jammed; no poll after an entry; a sample fetch
//         waiting (each 0 or 1)
//   9  2  the page of an OAM DMA not yet served, or $FFFF for none
//  11  1  the data bus (open bus)
//  12  8  the bus cycles of the last read of each controller port
//  20  1  the picture unit's odd frame drops its pre-render line's last dot
//         (decided at dot 338; 0 or 1)
//  21  1  a $2002 read one dot before vertical blank suppressed it (0 or 1)
//  22  2  the dot of this line at which the sprite evaluation sets the
//         overflow flag, or $FFFF for none (at most 256)
//  24 32  the bus cycle each bit of the picture unit's register latch was
//         last driven (bit 0 first)
// The sound unit's next event and the fetch count are found again when the
// next frame starts.
#include "core/cpu/console/record.h"

#include "core/cpu/console/bus.h"
#include "core/ppu/console.h"

namespace CPU::ConsoleTiming {

namespace {

constexpr uint8_t kLayout = 2;
constexpr size_t kLayout1Size = 20;

void Put32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
int32_t Get32(const uint8_t* p) { return int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

}  // namespace

void SaveState(std::vector<uint8_t>& out) {
    out.clear();
    out.push_back(kLayout);
    for (bool b : {state.pollNow, state.pollBefore, false, false, state.apuIrq, state.jammed, state.skipPoll,
                   state.dmcDmaPending})
        out.push_back(b ? 1 : 0);
    const uint16_t page = state.oamDmaPage < 0 ? 0xFFFF : uint16_t(state.oamDmaPage);
    out.push_back(uint8_t(page));
    out.push_back(uint8_t(page >> 8));
    out.push_back(openBus);
    Put32(out, PortReadCycle(0));
    Put32(out, PortReadCycle(1));
    const PPU::ConsoleState& ppu = PPU::consoleState;
    out.push_back(ppu.skipLastDot ? 1 : 0);
    out.push_back(ppu.vblankSuppressed ? 1 : 0);
    const uint16_t dot = ppu.overflowDot < 0 ? 0xFFFF : uint16_t(ppu.overflowDot);
    out.push_back(uint8_t(dot));
    out.push_back(uint8_t(dot >> 8));
    for (uint32_t driven : ppu.latchDriven) Put32(out, int32_t(driven));
}

bool CheckState(std::span<const uint8_t> bytes, std::string& reason) {
    if (bytes.empty() || bytes[0] < 1 || bytes[0] > kLayout)
        return reason = "the console timing section has an unknown layout", false;
    const size_t size = bytes[0] == 1 ? kLayout1Size : kStateSize;
    if (bytes.size() != size)
        return reason = "the console timing section is " + std::to_string(bytes.size()) + " bytes, not " +
                        std::to_string(size),
               false;
    for (int i = 1; i <= 8; i++) {
        if (bytes[i] > 1) return reason = "the console timing section holds a flag that is not 0 or 1", false;
    }
    if (bytes[3] || bytes[4]) return reason = "the console timing section's reserved bytes are not 0", false;
    const unsigned page = bytes[9] | bytes[10] << 8;
    if (page > 0xFF && page != 0xFFFF) return reason = "the console timing section names an impossible DMA page", false;
    if (bytes[0] == 1) return true;
    if (bytes[20] > 1 || bytes[21] > 1)
        return reason = "the console timing section holds a flag that is not 0 or 1", false;
    const unsigned dot = bytes[22] | bytes[23] << 8;
    if (dot > 256 && dot != 0xFFFF)
        return reason = "the console timing section names an impossible sprite overflow dot", false;
    return true;
}

void LoadState(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    state = State{};
    state.pollNow = p[1];
    state.pollBefore = p[2];
    state.apuIrq = p[5];
    state.jammed = p[6];
    state.skipPoll = p[7];
    state.dmcDmaPending = p[8];
    const unsigned page = p[9] | p[10] << 8;
    state.oamDmaPage = page == 0xFFFF ? int16_t(-1) : int16_t(page);
    openBus = p[11];
    state.internalBus = openBus;
    SetPortReadCycle(0, Get32(p + 12));
    SetPortReadCycle(1, Get32(p + 16));
    PPU::ConsoleState& ppu = PPU::consoleState;
    ppu = PPU::ConsoleState{};
    if (p[0] == 1) {
        // Layout 1 had no picture unit's part: its latch counts as just driven.
        for (uint32_t& driven : ppu.latchDriven) driven = uint32_t(BusCycle());
        return;
    }
    ppu.skipLastDot = p[20];
    ppu.vblankSuppressed = p[21];
    const unsigned dot = p[22] | p[23] << 8;
    ppu.overflowDot = dot == 0xFFFF ? int16_t(-1) : int16_t(dot);
    for (int b = 0; b < 8; b++) ppu.latchDriven[b] = uint32_t(Get32(p + 24 + 4 * b));
}

}  // namespace CPU::ConsoleTiming
