// Board 69: Sunsoft FME-7 / 5B.
#include "core/boards/sunsoft/fme7.h"

#include <cstring>

#include "core/cpu/signals.h"
#include "core/cart/mirroring.h"

namespace {
template <int I>
constexpr MAPPER::Field<Mapper69> ChrReg69() {
    return MAPPER::Reg<&Mapper69::chrRegs, I>(uint8_t(Mapper69::REG_CHR + I), 0, 255, "a CHR register");
}
constexpr MAPPER::Field<Mapper69> kFields69[] = {
    ChrReg69<0>(), ChrReg69<1>(), ChrReg69<2>(), ChrReg69<3>(),
    ChrReg69<4>(), ChrReg69<5>(), ChrReg69<6>(), ChrReg69<7>(),
    MAPPER::Reg<&Mapper69::prgRegs, 0>(Mapper69::REG_PRG, 0, 255, "the $6000 register"),
    MAPPER::Reg<&Mapper69::prgRegs, 1>(Mapper69::REG_PRG + 1, 0, 0x3F, "the $8000 register"),
    MAPPER::Reg<&Mapper69::prgRegs, 2>(Mapper69::REG_PRG + 2, 0, 0x3F, "the $A000 register"),
    MAPPER::Reg<&Mapper69::prgRegs, 3>(Mapper69::REG_PRG + 3, 0, 0x3F, "the $C000 register"),
    MAPPER::Reg<&Mapper69::command>(Mapper69::REG_COMMAND, 0, 15, "the command register"),
    MAPPER::Reg<&Mapper69::parameter>(Mapper69::REG_PARAMETER, 0, 255, "the parameter register"),
    MAPPER::Reg<&Mapper69::mirroring>(Mapper69::REG_MIRRORING, 0, 3, "the mirroring mode"),
    MAPPER::Reg<&Mapper69::irqEnabled>(Mapper69::REG_IRQ_ENABLED, 0, 1, "the IRQ enable"),
    MAPPER::Reg<&Mapper69::counterEnabled>(Mapper69::REG_COUNTER_ENABLED, 0, 1, "the counter enable"),
    MAPPER::Reg<&Mapper69::irqCounter>(Mapper69::REG_IRQ_COUNTER, INT32_MIN, INT32_MAX, "the IRQ counter"),
};
}  // namespace

Mapper69::Mapper69(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kFields69) {
    SetBanks();
}

void Mapper69::SetBanks() {
    MapPRG(8, 0, prgRegs[1]);
    MapPRG(8, 1, prgRegs[2]);
    MapPRG(8, 2, prgRegs[3]);
    MapPRG(8, 3, -1);
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrRegs[i]);
    PPU::SetMirrorMode(PPU::kMirrorModes[mirroring & 3]);
}

uint8_t Mapper69::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address < 0x6000) return 0;
    if (prgRegs[0] & 0x80) return prgRam[address - 0x6000];
    // ROM at $6000: an 8 KB page, and every PRG ROM is a whole number of them.
    const uint32_t base = (uint32_t(prgRegs[0] & 0x3F) * 8192u) % prgSize;
    return prg[base + (address - 0x6000u)];
}

void Mapper69::Command() {
    switch (command) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
            chrRegs[command] = parameter;
            break;
        case 8: prgRegs[0] = parameter; break;
        case 9: case 10: case 11: prgRegs[command - 8] = parameter & 0x3F; break;
        case 12: mirroring = parameter & 3; break;
        case 13:
            CPU::Clear_IRQ();
            irqEnabled = parameter & 0x01;
            counterEnabled = parameter & 0x80;
            break;
        case 14: irqCounter = parameter; break;
        case 15: irqCounter = (irqCounter & 0xFF) | int32_t(parameter) << 8; break;
    }
}

uint8_t Mapper69::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000 && (prgRegs[0] & 0x80)) prgRam[address - 0x6000] = val;
    } else if (address < 0xA000) {
        command = val & 0x0F;
    } else if (address < 0xC000) {
        parameter = val;
        Command();
    } else {
        sound.Write(address, val);
    }
    SetBanks();
    return val;
}

// The counter is a plain 32-bit value: with the interrupt off it keeps going
// below zero (wrapping only after 2^32 cycles, never undefined).
void Mapper69::SignalCPU() {
    if (!counterEnabled) return;
    irqCounter = int32_t(uint32_t(irqCounter) - 1u);
    if (irqEnabled && irqCounter <= 0) {
        CPU::Set_IRQ();
        irqCounter = 65535;
    }
}

