// Console timing's part of a save state: the "CONS" section of the record's
// extension (machine/record_extension.h), 20 bytes:
//   0  1  layout version (1)
//   1  8  IRQ poll now, before; NMI poll now, before; the sound unit's IRQ
//         output; jammed; no poll after an entry; a sample fetch waiting
//         (each 0 or 1)
//   9  2  the page of an OAM DMA not yet served, or $FFFF for none
//  11  1  the data bus (open bus)
//  12  8  the bus cycles of the last read of each controller port
// The sound unit's next event and the fetch count are found again when the
// next frame starts.
#include "core/cpu/console/record.h"

#include "core/cpu/console/bus.h"

namespace CPU::ConsoleTiming {

namespace {

constexpr uint8_t kLayout = 1;

void Put32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
int32_t Get32(const uint8_t* p) { return int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

}  // namespace

void SaveState(std::vector<uint8_t>& out) {
    out.clear();
    out.push_back(kLayout);
    for (bool b : {state.irqNow, state.irqBefore, state.nmiNow, state.nmiBefore, state.apuIrq, state.jammed,
                   state.skipPoll, state.dmcDmaPending})
        out.push_back(b ? 1 : 0);
    const uint16_t page = state.oamDmaPage < 0 ? 0xFFFF : uint16_t(state.oamDmaPage);
    out.push_back(uint8_t(page));
    out.push_back(uint8_t(page >> 8));
    out.push_back(openBus);
    Put32(out, PortReadCycle(0));
    Put32(out, PortReadCycle(1));
}

bool CheckState(std::span<const uint8_t> bytes, std::string& reason) {
    if (bytes.size() != kStateSize)
        return reason = "the console timing section is " + std::to_string(bytes.size()) + " bytes, not " +
                        std::to_string(kStateSize),
               false;
    if (bytes[0] != kLayout) return reason = "the console timing section has an unknown layout", false;
    for (int i = 1; i <= 8; i++) {
        if (bytes[i] > 1) return reason = "the console timing section holds a flag that is not 0 or 1", false;
    }
    const unsigned page = bytes[9] | bytes[10] << 8;
    if (page > 0xFF && page != 0xFFFF) return reason = "the console timing section names an impossible DMA page", false;
    return true;
}

void LoadState(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    state = State{};
    state.irqNow = p[1];
    state.irqBefore = p[2];
    state.nmiNow = p[3];
    state.nmiBefore = p[4];
    state.apuIrq = p[5];
    state.jammed = p[6];
    state.skipPoll = p[7];
    state.dmcDmaPending = p[8];
    const unsigned page = p[9] | p[10] << 8;
    state.oamDmaPage = page == 0xFFFF ? int16_t(-1) : int16_t(page);
    openBus = p[11];
    SetPortReadCycle(0, Get32(p + 12));
    SetPortReadCycle(1, Get32(p + 16));
}

}  // namespace CPU::ConsoleTiming
