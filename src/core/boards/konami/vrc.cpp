// Konami VRC boards 21, 22, 23, 25 (VRC2 / VRC4), 73 (VRC3), 75 (VRC1).
#include "core/boards/konami/vrc.h"

#include <array>
#include <cstdint>

#include "core/cpu/signals.h"
#include "core/cart/mirroring.h"

// ---- boards 21, 22, 23, 25 -----------------------------------------------------------

namespace {

constexpr uint16_t A0 = 1, A1 = 2, A2 = 4, A3 = 8, A6 = 0x40, A7 = 0x80;

// The CPU address lines (masks; both wirings' for an iNES image) on the
// chip's register lines A0 and A1, by wiring.
struct Lines {
    uint16_t a0, a1;
};
constexpr Lines kLines[] = {
    {A1, A2},            // VRC4a
    {A1, A0},            // VRC4b
    {A6, A7},            // VRC4c
    {A3, A2},            // VRC4d
    {A2, A3},            // VRC4e
    {A0, A1},            // VRC4f
    {A1, A0},            // VRC2a
    {A0, A1},            // VRC2b
    {A1, A0},            // VRC2c
    {A1 | A6, A2 | A7},  // INES_21: VRC4a and VRC4c
    {A0 | A2, A1 | A3},  // INES_23: VRC4f (and VRC2b) and VRC4e
    {A0 | A3, A1 | A2},  // INES_25: A0, A1 (see vrc4_25.h) and VRC4d
};
static_assert(std::size(kLines) == KonamiVrc::INES_25 + 1);

bool IsVrc2(KonamiVrc::Wiring w) { return w == KonamiVrc::VRC2a || w == KonamiVrc::VRC2b || w == KonamiVrc::VRC2c; }

}  // namespace

KonamiVrc::Wiring KonamiVrc::WiringOf(int board, int submapper) {
    switch (board) {
        case 21: return submapper == 1 ? VRC4a : submapper == 2 ? VRC4c : INES_21;
        case 22: return VRC2a;
        case 23: return submapper == 1 ? VRC4f : submapper == 2 ? VRC4e : submapper == 3 ? VRC2b : INES_23;
        default: return submapper == 1 ? VRC4b : submapper == 2 ? VRC4d : submapper == 3 ? VRC2c : INES_25;
    }
}

int KonamiVrc::RegisterNumber(Wiring w, uint16_t address) {
    const Lines& lines = kLines[w];
    return ((address & lines.a1) ? 2 : 0) | ((address & lines.a0) ? 1 : 0);
}

namespace {
using Field = MAPPER::Field<KonamiVrc>;

template <int I>
constexpr Field ChrField() {
    return MAPPER::Reg<&KonamiVrc::chrBank, I>(uint8_t(KonamiVrc::REG_CHR_BANKS + 2 * I), 0, 0x1FF, "a CHR bank");
}

// The register fields; the counter holds 0-255 where it fires at the 8-bit
// overflow, and runs through the 16-bit range where it fires below.
template <int64_t CounterMin, int64_t CounterMax>
constexpr std::array<Field, 18> VrcFields() {
    return {
        MAPPER::Reg<&KonamiVrc::prgBank0>(KonamiVrc::REG_PRG_BANK0, 0, 0x1F, "the first PRG bank"),
        MAPPER::Reg<&KonamiVrc::prgBank1>(KonamiVrc::REG_PRG_BANK1, 0, 0x1F, "the second PRG bank"),
        MAPPER::Reg<&KonamiVrc::prgSwap>(KonamiVrc::REG_PRG_SWAP, 0, 1, "the PRG swap flag"),
        MAPPER::Reg<&KonamiVrc::mirroring>(KonamiVrc::REG_MIRRORING, 0, 3, "the mirroring mode"),
        MAPPER::RegIn<&KonamiVrc::irq, &VrcIrqCounter::latch>(KonamiVrc::REG_IRQ_LATCH, 0, 255, "the IRQ latch"),
        MAPPER::RegIn<&KonamiVrc::irq, &VrcIrqCounter::enableAfterAck>(KonamiVrc::REG_IRQ_ENABLE_AFTER_ACK, 0, 1,
                                                                       "the IRQ re-enable flag"),
        MAPPER::RegIn<&KonamiVrc::irq, &VrcIrqCounter::enabled>(KonamiVrc::REG_IRQ_ENABLED, 0, 1, "the IRQ enable"),
        MAPPER::RegIn<&KonamiVrc::irq, &VrcIrqCounter::cycleMode>(KonamiVrc::REG_IRQ_CYCLE_MODE, 0, 1,
                                                                  "the IRQ cycle mode"),
        MAPPER::RegIn<&KonamiVrc::irq, &VrcIrqCounter::prescaler>(KonamiVrc::REG_IRQ_PRESCALER, 1, 341,
                                                                  "the IRQ prescaler"),
        MAPPER::RegIn<&KonamiVrc::irq, &VrcIrqCounter::counter>(KonamiVrc::REG_IRQ_COUNTER, CounterMin, CounterMax,
                                                                "the IRQ counter"),
        ChrField<0>(), ChrField<1>(), ChrField<2>(), ChrField<3>(),
        ChrField<4>(), ChrField<5>(), ChrField<6>(), ChrField<7>(),
    };
}
constexpr auto kFields = VrcFields<0, 255>();
constexpr auto kFieldsWideCounter = VrcFields<INT16_MIN, INT16_MAX>();

std::span<const Field> FieldsFor(int16_t fireAt) {
    if (fireAt == 256) return kFields;
    return kFieldsWideCounter;
}
}  // namespace

KonamiVrc::KonamiVrc(std::vector<uint8_t> image, int board, const Departures& boardDepartures)
    : Mapper(std::move(image), kNeeds, FieldsFor(boardDepartures.fireAt)),
      irq(boardDepartures.fireAt),
      wiring(WiringOf(board, header.submapper)),
      departures(boardDepartures),
      vrc4(!IsVrc2(wiring)),
      chrIn2K(wiring == VRC2a) {
    SetBanks();
}

void KonamiVrc::SetBanks() {
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrIn2K ? chrBank[i] >> 1 : chrBank[i]);
    MapPRG(8, prgSwap ? 2 : 0, prgBank0);
    MapPRG(8, prgSwap ? 0 : 2, -2);
    MapPRG(8, 1, prgBank1);
    MapPRG(8, 3, -1);
    PPU::SetMirrorMode(PPU::kMirrorModes[mirroring & 3]);
}

void KonamiVrc::UpdateCHRSelect(uint8_t val, bool writeToHigh, uint8_t slot) {
    uint16_t& bank = chrBank[slot & 7];
    if (writeToHigh) {
        bank = uint16_t((bank & 0x00F) | (val & 0x1F) << 4);
    } else {
        bank = uint16_t((bank & 0x1F0) | (val & 0x0F));
    }
}

void KonamiVrc::ClockedIRQ() {
    if (irq.Count()) CPU::Set_IRQ();
}

// Registers by the top four address lines and the chip's register number
// (0-3, as the wiring decodes it); every other line is ignored.
uint8_t KonamiVrc::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000) prgRam[address - 0x6000] = val;
        return val;
    }
    const int reg = RegisterNumber(wiring, address);
    switch (address & 0xF000) {
        case 0x8000: prgBank0 = val & 0x1F; break;
        case 0xA000: prgBank1 = val & 0x1F; break;
        case 0x9000: {
            const int mode = departures.oddModeRegisters ? reg & 2 : reg;
            if (!vrc4) {
                mirroring = val & 1;
            } else if (mode == 0) {
                mirroring = val & 3;
            } else if (mode == 2) {
                prgSwap = val & 2;
            }
            break;
        }
        case 0xB000: case 0xC000: case 0xD000: case 0xE000:
            // The VRC2 has four bits in the high half.
            UpdateCHRSelect(vrc4 ? val : uint8_t(val & 0x0F), reg & 1,
                            uint8_t(((address >> 12) - 0xB) * 2 + (reg >> 1)));
            break;
        case 0xF000:
            if (!vrc4) break;
            switch (reg) {
                case 0:
                case 1:
                    if (departures.latchWritesAcknowledge) CPU::Clear_IRQ();
                    if (reg == 0) {
                        irq.WriteLatchLow(val);
                    } else {
                        irq.WriteLatchHigh(val);
                    }
                    break;
                case 2:
                    CPU::Clear_IRQ();
                    irq.WriteControl(val);
                    if (departures.everyControlWriteRestarts) irq.Restart();
                    break;
                case 3:
                    CPU::Clear_IRQ();
                    irq.Acknowledge();
                    break;
            }
            break;
    }
    SetBanks();
    return val;
}

// ---- 73: VRC3 --------------------------------------------------------------------------

namespace {
constexpr MAPPER::Field<KonamiVrc3> kFields73[] = {
    MAPPER::Reg<&KonamiVrc3::prgBank>(0, 0, 7, "the PRG bank"),
    MAPPER::Reg<&KonamiVrc3::latch>(1, 0, 0xFFFF, "the IRQ latch"),
    MAPPER::Reg<&KonamiVrc3::counter>(3, 0, 0xFFFF, "the IRQ counter"),
    MAPPER::Reg<&KonamiVrc3::enableAfterAck>(5, 0, 1, "the IRQ re-enable flag"),
    MAPPER::Reg<&KonamiVrc3::enabled>(6, 0, 1, "the IRQ enable"),
    MAPPER::Reg<&KonamiVrc3::eightBit>(7, 0, 1, "the IRQ mode"),
};
}  // namespace

KonamiVrc3::KonamiVrc3(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kFields73) { SetBanks(); }

void KonamiVrc3::SetBanks() {
    MapPRG(16, 0, prgBank);
    MapPRG(16, 1, -1);
    MapCHR(8, 0, 0);
}

uint8_t KonamiVrc3::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000) prgRam[address - 0x6000] = val;
        return val;
    }
    const int nibble = (address >> 12) - 8;  // $8000-$BFFF: latch bits 0-3, 4-7, 8-11, 12-15
    switch (address & 0xF000) {
        case 0x8000: case 0x9000: case 0xA000: case 0xB000:
            latch = uint16_t((latch & ~(0xF << (4 * nibble))) | (val & 0x0F) << (4 * nibble));
            break;
        case 0xC000:
            CPU::Clear_IRQ();
            enableAfterAck = val & 1;
            enabled = val & 2;
            eightBit = val & 4;
            if (enabled) counter = latch;
            break;
        case 0xD000:
            CPU::Clear_IRQ();
            enabled = enableAfterAck;
            break;
        case 0xF000: prgBank = val & 7; break;
    }
    SetBanks();
    return val;
}

// In 8-bit mode only the low byte counts and reloads; the high byte stays.
void KonamiVrc3::SignalCPU() {
    if (!enabled) return;
    if (eightBit) {
        const uint8_t low = uint8_t(counter + 1);
        counter = uint16_t((counter & 0xFF00) | low);
        if (low == 0) {
            counter = uint16_t((counter & 0xFF00) | (latch & 0xFF));
            CPU::Set_IRQ();
        }
    } else if (++counter == 0) {
        counter = latch;
        CPU::Set_IRQ();
    }
}

// ---- 75: VRC1 --------------------------------------------------------------------------

namespace {
constexpr MAPPER::Field<KonamiVrc1> kFields75[] = {
    MAPPER::Reg<&KonamiVrc1::prgBank, 0>(0, 0, 15, "a PRG bank"),
    MAPPER::Reg<&KonamiVrc1::prgBank, 1>(1, 0, 15, "a PRG bank"),
    MAPPER::Reg<&KonamiVrc1::prgBank, 2>(2, 0, 15, "a PRG bank"),
    MAPPER::Reg<&KonamiVrc1::chrBank, 0>(3, 0, 31, "a CHR bank"),
    MAPPER::Reg<&KonamiVrc1::chrBank, 1>(4, 0, 31, "a CHR bank"),
    MAPPER::Reg<&KonamiVrc1::horizontal>(5, 0, 1, "the mirroring"),
};
}  // namespace

KonamiVrc1::KonamiVrc1(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kFields75) {
    horizontal = !headerVertical();
    SetBanks();
}

void KonamiVrc1::SetBanks() {
    for (int i = 0; i < 3; i++) MapPRG(8, i, prgBank[i]);
    MapPRG(8, 3, -1);
    MapCHR(4, 0, chrBank[0]);
    MapCHR(4, 1, chrBank[1]);
    PPU::SetMirrorMode(horizontal ? PPU::HORIZONTAL : PPU::VERTICAL);
}

// $9000 carries the mirroring and the fifth bit of both CHR banks; $E000
// and $F000 their low four bits.
uint8_t KonamiVrc1::write8(uint16_t address, uint8_t val) {
    switch (address & 0xF000) {
        case 0x8000: prgBank[0] = val & 0x0F; break;
        case 0xA000: prgBank[1] = val & 0x0F; break;
        case 0xC000: prgBank[2] = val & 0x0F; break;
        case 0x9000:
            horizontal = val & 1;
            chrBank[0] = uint8_t((chrBank[0] & 0x0F) | (val & 2) << 3);
            chrBank[1] = uint8_t((chrBank[1] & 0x0F) | (val & 4) << 2);
            break;
        case 0xE000: chrBank[0] = uint8_t((chrBank[0] & 0x10) | (val & 0x0F)); break;
        case 0xF000: chrBank[1] = uint8_t((chrBank[1] & 0x10) | (val & 0x0F)); break;
    }
    SetBanks();
    return val;
}
