// Board 1: Nintendo MMC1 (SxROM).
#include "core/boards/nintendo/mmc1.h"

#include "core/cpu/signals.h"
#include "core/cart/mirroring.h"

namespace {
constexpr MAPPER::Field<Mapper1> kFields[] = {
    MAPPER::Reg<&Mapper1::control>(0, 0, 0x1F, "the control register"),
    MAPPER::Reg<&Mapper1::prgBank>(1, 0, 0x1F, "the PRG bank register"),
    MAPPER::Reg<&Mapper1::chrBank0>(2, 0, 0x1F, "the first CHR bank register"),
    MAPPER::Reg<&Mapper1::chrBank1>(3, 0, 0x1F, "the second CHR bank register"),
    MAPPER::Reg<&Mapper1::shiftRegister>(4, 0, 0x1F, "the shift register"),
    MAPPER::Reg<&Mapper1::shiftCount>(5, 0, 4, "the shift count"),
};
}  // namespace

Mapper1::Mapper1(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kFields) {
    largePrgRom = prgSize > 262144;
    SetBanks();
}

void Mapper1::SetBanks() {
    // Boards with more than 256 KB of PRG use bit 4 of the first CHR register
    // to pick the upper half, in the fixed-last-bank mode only.
    const int outer = (largePrgRom && (chrBank0 & 0x10)) ? 16 : 0;
    const int bank = prgBank & 0x0F;
    switch ((control >> 2) & 3) {
        case 0:
        case 1: MapPRG(32, 0, bank >> 1); break;
        case 2:
            MapPRG(16, 0, 0);
            MapPRG(16, 1, bank);
            break;
        case 3:
            MapPRG(16, 0, bank + outer);
            MapPRG(16, 1, outer + 15);
            break;
    }
    if ((control & 0x10) && !largePrgRom) {
        MapCHR(4, 0, chrBank0);
        MapCHR(4, 1, chrBank1);
    } else {
        MapCHR(8, 0, chrBank0 >> 1);
    }
    PPU::SetMirrorMode(control & 3);
}

// PRG RAM that is switched off reads as nothing (0), like any unanswered address.
uint8_t Mapper1::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000 && prgRamEnabled() && hasWorkRam) return prgRam[address - 0x6000];
    return 0;
}

uint8_t Mapper1::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (prgRamEnabled() && address >= 0x6000) prgRam[address - 0x6000] = val;
        return val;
    }
    // The port ignores a write in the cycle right after another write to it.
    const int32_t cycle = CPU::BusCycle();
    const bool consecutive = portWritten && uint32_t(cycle) - uint32_t(lastPortWriteCycle) == 1u;
    lastPortWriteCycle = cycle;
    portWritten = true;
    if (consecutive) return val;
    if (val & 0x80) {
        control |= 0x0C;
        shiftCount = 0;
        shiftRegister = 0;
        SetBanks();
        return val;
    }
    shiftRegister = uint8_t((shiftRegister >> 1) | (val & 1) << 4);
    if (++shiftCount >= 5) {
        switch ((address >> 13) & 3) {
            case 0: control = shiftRegister; break;
            case 1: chrBank0 = shiftRegister; break;
            case 2: chrBank1 = shiftRegister; break;
            case 3: prgBank = shiftRegister; break;
        }
        shiftCount = 0;
        shiftRegister = 0;
        SetBanks();
    }
    return val;
}

