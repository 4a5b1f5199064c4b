// Irem's boards 32 (G-101) and 65 (H3001).
#include "mapper_irem.h"

#include "cpu.h"
#include "ppu.h"

// ---- 32: G-101 -----------------------------------------------------------------------

Mapper32::Mapper32(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    // Has to be known before SetBanks, which lets it override the mirroring bit.
    majorLeague = header.submapper == 1;
    SetBanks();
}

// Rebuilds the whole mapping from the registers, so it can be called after a change to one of them
// or to all.
void Mapper32::SetBanks() {
    const bool swap = mode & 2;
    // The swap exchanges slots 0 and 2 only. With mode 2 and prgBank[0] = 5, bank 5 appears at
    // $C000 and the second-to-last bank at $8000; $A000 and $E000 keep their places.
    MapPRG(8, swap ? 2 : 0, prgBank[0]);
    MapPRG(8, swap ? 0 : 2, -2);
    MapPRG(8, 1, prgBank[1]);
    MapPRG(8, 3, -1);
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrBank[i]);
    if (majorLeague) {
        PPU::SetMirrorMode(PPU::SINGLE_LOWER);
    } else {
        PPU::SetMirrorMode(mode & 1 ? PPU::HORIZONTAL : PPU::VERTICAL);
    }
}

uint8_t Mapper32::write8(uint16_t address, uint8_t val) {
    // Only the top four address lines choose the register, so $8000 and $8FFF are the same one.
    switch (address & 0xF000) {
        case 0x8000: prgBank[0] = val & 0x1F; break;
        case 0x9000: mode = val & 3; break;
        case 0xA000: prgBank[1] = val & 0x1F; break;
        // The low three address bits pick the 1 KB slot: $B003 sets the bank seen at $0C00.
        case 0xB000: chrBank[address & 7] = val; break;
        default: return val;
    }
    SetBanks();
    return val;
}

namespace {
template <int I>
constexpr MAPPER::Field<Mapper32> Chr32() {
    return MAPPER::Reg<&Mapper32::chrBank, I>(uint8_t(3 + I), 0, 255, "a CHR bank");
}
// One table serves saving, checking and loading, so the three agree on the layout. Its upper
// limits equal the masks in write8; widen one and the other must follow.
constexpr MAPPER::Field<Mapper32> kFields32[] = {
    MAPPER::Reg<&Mapper32::prgBank, 0>(0, 0, 0x1F, "the first PRG bank"),
    MAPPER::Reg<&Mapper32::prgBank, 1>(1, 0, 0x1F, "the second PRG bank"),
    MAPPER::Reg<&Mapper32::mode>(2, 0, 3, "the mode"),
    Chr32<0>(), Chr32<1>(), Chr32<2>(), Chr32<3>(), Chr32<4>(), Chr32<5>(), Chr32<6>(), Chr32<7>(),
};
}  // namespace

MAPPER::SaveData Mapper32::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    MAPPER::GrabFields<Mapper32>(*this, kFields32, data.regs);
    return data;
}

bool Mapper32::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    // The && stops at the first failure, so the reason given by the base check is not overwritten.
    return Mapper::CheckSaveData(data, reason) && MAPPER::CheckFields<Mapper32>(kFields32, data.regs, reason);
}

void Mapper32::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    MAPPER::LoadFields<Mapper32>(*this, kFields32, data.regs);
    SetBanks();
}

// ---- 65: H3001 -----------------------------------------------------------------------

Mapper65::Mapper65(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    // Uses the field initialisers: banks 0 and 1 at $8000 and $A000, with the swap off.
    SetBanks();
}

void Mapper65::SetBanks() {
    MapPRG(8, prgSwap ? 2 : 0, prgBank[0]);
    MapPRG(8, prgSwap ? 0 : 2, -2);
    MapPRG(8, 1, prgBank[1]);
    MapPRG(8, 3, -1);
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrBank[i]);
    // $9001 bits 7-6: 00 vertical, 10 horizontal, 01 and 11 the first page alone.
    const int32_t mode = mirroring & 0x40 ? PPU::SINGLE_LOWER : mirroring & 0x80 ? PPU::HORIZONTAL : PPU::VERTICAL;
    PPU::SetMirrorMode(mode);
}

// Called by SignalCPU on the step from 1 to 0 only. The counter then rests at 0, so the line is
// not raised again until $9004 refills it.
void Mapper65::Reached() { CPU::Set_IRQ(); }

uint8_t Mapper65::write8(uint16_t address, uint8_t val) {
    switch (address & 0xF007) {
        case 0x9000: prgSwap = val & 0x80; break;
        case 0x9001: mirroring = val & 0xC0; break;
        case 0x9003:
            // Either value clears a pending interrupt; turning the enable off also freezes the
            // counter where it is.
            irqEnabled = val & 0x80;
            CPU::Clear_IRQ();
            break;
        case 0x9004:
            // The written value is ignored: the write itself copies the reload value and restarts
            // a counter that has run out.
            counter = reload;
            CPU::Clear_IRQ();
            break;
        // The two halves change only the reload value. Writing $12 here and $34 to $9006 gives
        // $1234, which the counter takes at the next $9004 write.
        case 0x9005: reload = uint16_t((reload & 0x00FF) | val << 8); break;
        case 0x9006: reload = uint16_t((reload & 0xFF00) | val); break;
        default:
            // The PRG registers answer in their whole 4 KB range, so they cannot be cases of a
            // switch that keeps the low three address bits.
            if ((address & 0xF000) == 0x8000) prgBank[0] = val;
            else if ((address & 0xF000) == 0xA000) prgBank[1] = val;
            else if ((address & 0xF000) == 0xB000) chrBank[address & 7] = val;
            else return val;
    }
    SetBanks();
    return val;
}

namespace {
template <int I>
constexpr MAPPER::Field<Mapper65> Chr65() {
    return MAPPER::Reg<&Mapper65::chrBank, I>(uint8_t(4 + I), 0, 255, "a CHR bank");
}
// The 16-bit fields take two registers each, which is why the counter follows the reload value at
// 15 and not at 14.
constexpr MAPPER::Field<Mapper65> kFields65[] = {
    MAPPER::Reg<&Mapper65::prgBank, 0>(0, 0, 255, "the first PRG bank"),
    MAPPER::Reg<&Mapper65::prgBank, 1>(1, 0, 255, "the second PRG bank"),
    MAPPER::Reg<&Mapper65::prgSwap>(2, 0, 1, "the PRG swap"),
    MAPPER::Reg<&Mapper65::mirroring>(3, 0, 0xC0, "the mirroring"),
    Chr65<0>(), Chr65<1>(), Chr65<2>(), Chr65<3>(), Chr65<4>(), Chr65<5>(), Chr65<6>(), Chr65<7>(),
    MAPPER::Reg<&Mapper65::irqEnabled>(12, 0, 1, "the interrupt enable"),
    MAPPER::Reg<&Mapper65::reload>(13, 0, 0xFFFF, "the reload value"),
    MAPPER::Reg<&Mapper65::counter>(15, 0, 0xFFFF, "the counter"),
};
}  // namespace

MAPPER::SaveData Mapper65::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    MAPPER::GrabFields<Mapper65>(*this, kFields65, data.regs);
    return data;
}

bool Mapper65::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    return Mapper::CheckSaveData(data, reason) && MAPPER::CheckFields<Mapper65>(kFields65, data.regs, reason);
}

void Mapper65::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    // The counter comes back as saved, not from the reload value, so an interrupt under way keeps
    // its timing.
    MAPPER::LoadFields<Mapper65>(*this, kFields65, data.regs);
    SetBanks();
}
