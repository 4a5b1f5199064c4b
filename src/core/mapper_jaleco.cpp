// Jaleco board 18 (SS88006).
#include "mapper_jaleco.h"

#include "cpu.h"
#include "ppu.h"

// Maps PRG and CHR banks from registers that are written four bits at a time, and runs a cycle
// counter that can interrupt. write8 decodes an address, changes one field and calls SetBanks,
// which rebuilds the mapping from all of them; the constructor and LoadSaveData end the same way.
// SignalCPU works on the counter that write8 fills, enables and sizes. The kFields table ties the
// same fields to their places in a save.
Mapper18::Mapper18(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    mirroring = headerVertical() ? 1 : 0;
    SetBanks();
}

void Mapper18::SetBanks() {
    for (int i = 0; i < 3; i++) MapPRG(8, i, prgBank[i]);
    // The last 8 KB is fixed at $E000, out of reach of the registers.
    MapPRG(8, 3, -1);
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrBank[i]);
    static constexpr PPU::Mirroring kModes[4] = {PPU::HORIZONTAL, PPU::VERTICAL, PPU::SINGLE_LOWER,
                                                 PPU::SINGLE_UPPER};
    PPU::SetMirrorMode(kModes[mirroring & 3]);
}

// Registers by address lines 12-15, 1 and 0: a bank register takes its low
// nibble at the even address and its high nibble at the odd one.
uint8_t Mapper18::write8(uint16_t address, uint8_t val) {
    // PRG RAM and the unused space below it are dealt with first, so they cause no remapping.
    if (address < 0x8000) {
        if (address >= 0x6000) prgRam[address - 0x6000] = val;
        return val;
    }
    const int reg = address & 3;
    const bool high = reg & 1;
    switch (address & 0xF000) {
        // Address bit 1 picks the bank and bit 0 the nibble: $5 to $8002 and then $1 to $8003 make
        // prgBank[1] $15.
        case 0x8000: SetNibble(prgBank[reg >> 1], high, val); break;
        case 0x9000:
            if (reg < 2) SetNibble(prgBank[2], high, val);
            break;
        case 0xA000: case 0xB000: case 0xC000: case 0xD000:
            // Each 4 KB range holds two banks. $C003 gives (12 - 10) * 2 + 1 = 5, high nibble.
            SetNibble(chrBank[((address >> 12) - 0xA) * 2 + (reg >> 1)], high, val);
            break;
        case 0xE000: {
            // Each address holds one nibble of the reload value: $E002 shifts by 8 and so replaces
            // bits 8-11.
            const int shift = 4 * reg;
            irqReload = uint16_t((irqReload & ~(0xF << shift)) | (val & 0x0F) << shift);
            break;
        }
        case 0xF000:
            switch (reg) {
                case 0:
                    CPU::Clear_IRQ();
                    // All 16 bits are copied whatever the width, so the bits above a narrow
                    // counter are set here too.
                    irqCounter = irqReload;
                    break;
                case 1:
                    CPU::Clear_IRQ();
                    irqEnabled = val & 1;
                    // The narrowest width asked for wins: $0D has bits 3 and 2 set and selects 4
                    // bits.
                    irqWidth = val & 8 ? 3 : val & 4 ? 2 : val & 2 ? 1 : 0;
                    break;
                case 2: mirroring = val & 3; break;
                case 3: break;  // sound
            }
            break;
    }
    // The high nibble can bring in bits 6-7. Trimming them keeps the banks within the $3F that
    // kFields accepts on loading.
    for (uint8_t& bank : prgBank) bank &= 0x3F;
    SetBanks();
    return val;
}

void Mapper18::SignalCPU() {
    if (!irqEnabled) return;
    static constexpr uint16_t kMasks[4] = {0xFFFF, 0x0FFF, 0x00FF, 0x000F};
    const uint16_t mask = kMasks[irqWidth & 3];
    const uint16_t low = irqCounter & mask;
    // The borrow stays inside the mask: with 8 bits, $1200 becomes $12FF.
    irqCounter = uint16_t((irqCounter & ~mask) | ((low - 1) & mask));
    // Tests the value before the step, so the line goes up on the wrap and not on arrival at zero:
    // a counter at 3 interrupts on the fourth call. It goes on counting afterwards.
    if (low == 0) CPU::Set_IRQ();
}

namespace {
template <int I>
constexpr MAPPER::Field<Mapper18> Chr18() {
    return MAPPER::Reg<&Mapper18::chrBank, I>(uint8_t(3 + I), 0, 255, "a CHR bank");
}
constexpr MAPPER::Field<Mapper18> kFields[] = {
    MAPPER::Reg<&Mapper18::prgBank, 0>(0, 0, 0x3F, "a PRG bank"),
    MAPPER::Reg<&Mapper18::prgBank, 1>(1, 0, 0x3F, "a PRG bank"),
    MAPPER::Reg<&Mapper18::prgBank, 2>(2, 0, 0x3F, "a PRG bank"),
    Chr18<0>(), Chr18<1>(), Chr18<2>(), Chr18<3>(), Chr18<4>(), Chr18<5>(), Chr18<6>(), Chr18<7>(),
    MAPPER::Reg<&Mapper18::mirroring>(11, 0, 3, "the mirroring"),
    MAPPER::Reg<&Mapper18::irqReload>(12, 0, 0xFFFF, "the IRQ reload value"),
    MAPPER::Reg<&Mapper18::irqCounter>(14, 0, 0xFFFF, "the IRQ counter"),
    MAPPER::Reg<&Mapper18::irqEnabled>(16, 0, 1, "the IRQ enable"),
    MAPPER::Reg<&Mapper18::irqWidth>(17, 0, 3, "the counter width"),
};
}  // namespace

MAPPER::SaveData Mapper18::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    MAPPER::GrabFields<Mapper18>(*this, kFields, data.regs);
    return data;
}

bool Mapper18::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    return Mapper::CheckSaveData(data, reason) && MAPPER::CheckFields<Mapper18>(kFields, data.regs, reason);
}

void Mapper18::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    MAPPER::LoadFields<Mapper18>(*this, kFields, data.regs);
    SetBanks();
}
