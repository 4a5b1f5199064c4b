// Sunsoft's boards 67 (Sunsoft-3) and 68 (Sunsoft-4).
#include "core/boards/sunsoft/sunsoft3_4.h"

#include "core/cpu/signals.h"
#include "core/cart/mirroring.h"

// ---- 67: Sunsoft-3 -------------------------------------------------------------------

namespace {
template <int I>
constexpr MAPPER::Field<Sunsoft3> ChrSunsoft3() {
    return MAPPER::Reg<&Sunsoft3::chrBank, I>(uint8_t(I), 0, 255, "a CHR bank");
}
constexpr MAPPER::Field<Sunsoft3> kSunsoft3Fields[] = {
    ChrSunsoft3<0>(), ChrSunsoft3<1>(), ChrSunsoft3<2>(), ChrSunsoft3<3>(),
    MAPPER::Reg<&Sunsoft3::prgBank>(4, 0, 15, "the PRG bank"),
    MAPPER::Reg<&Sunsoft3::mirroring>(5, 0, 3, "the mirroring"),
    MAPPER::Reg<&Sunsoft3::counting>(6, 0, 1, "the counting flag"),
    MAPPER::Reg<&Sunsoft3::lowByteNext>(7, 0, 1, "the counter write toggle"),
    MAPPER::Reg<&Sunsoft3::counter>(8, 0, 0xFFFF, "the counter"),
};
}  // namespace

Sunsoft3::Sunsoft3(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kSunsoft3Fields) {
    SetBanks();
}

void Sunsoft3::SetBanks() {
    for (int i = 0; i < 4; i++) MapCHR(2, i, chrBank[i]);
    MapPRG(16, 0, prgBank);
    MapPRG(16, 1, -1);
    PPU::SetMirrorMode(PPU::kMirrorModes[mirroring & 3]);
}

void Sunsoft3::Passed() {
    counting = false;
    CPU::Set_IRQ();
}

uint8_t Sunsoft3::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) return val;
    // With address line 11 low every write acknowledges the interrupt.
    if (!(address & 0x0800)) {
        CPU::Clear_IRQ();
        return val;
    }
    switch (address & 0xF000) {
        case 0x8000: chrBank[0] = val; break;
        case 0x9000: chrBank[1] = val; break;
        case 0xA000: chrBank[2] = val; break;
        case 0xB000: chrBank[3] = val; break;
        case 0xC000:
            // Like PPUADDR: the high byte, then the low byte, of the count itself.
            counter = lowByteNext ? uint16_t((counter & 0xFF00) | val) : uint16_t((counter & 0x00FF) | val << 8);
            lowByteNext = !lowByteNext;
            break;
        case 0xD000:
            counting = val & 0x10;
            lowByteNext = false;
            break;
        case 0xE000: mirroring = val & 3; break;
        case 0xF000: prgBank = val & 0x0F; break;
    }
    SetBanks();
    return val;
}

// ---- 68: Sunsoft-4 -------------------------------------------------------------------

namespace {
template <int I>
constexpr MAPPER::Field<Sunsoft4> ChrSunsoft4() {
    return MAPPER::Reg<&Sunsoft4::chrBank, I>(uint8_t(I), 0, 255, "a CHR bank");
}
template <int I>
constexpr MAPPER::Field<Sunsoft4> NametableSunsoft4() {
    return MAPPER::Reg<&Sunsoft4::nametableBank, I>(uint8_t(4 + I), 0, 0x7F, "a nametable register");
}
constexpr MAPPER::Field<Sunsoft4> kSunsoft4Fields[] = {
    ChrSunsoft4<0>(), ChrSunsoft4<1>(), ChrSunsoft4<2>(), ChrSunsoft4<3>(),
    NametableSunsoft4<0>(), NametableSunsoft4<1>(),
    MAPPER::Reg<&Sunsoft4::mirroring>(6, 0, 0x13, "the mirroring"),
    MAPPER::Reg<&Sunsoft4::prgReg>(7, 0, 0x1F, "the PRG register"),
};
}  // namespace

Sunsoft4::Sunsoft4(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kSunsoft4Fields) {
    SetBanks();
}

void Sunsoft4::SetBanks() {
    for (int i = 0; i < 4; i++) MapCHR(2, i, chrBank[i]);
    MapPRG(16, 0, prgReg & 0x0F);
    MapPRG(16, 1, -1);
    PPU::SetMirrorMode(PPU::kMirrorModes[mirroring & 3]);
    PPU::DisableCIRAM(mirroring & 0x10);
}

// The two nametable registers stand for the console's two nametable pages,
// arranged by the same mirroring; their pages are in the upper 128 KB of
// CHR ROM (bit 7 of the page number is always set).
uint8_t Sunsoft4::ReadExtraRAM(uint16_t address) {
    const unsigned which = PPU::NametablePage(PPU::kMirrorModes[mirroring & 3], (address >> 10) & 3);
    const uint32_t page = 0x80u | (nametableBank[which] & 0x7F);
    return chr[(page * 1024u) % chrSize + (address & 0x3FF)];
}

uint8_t Sunsoft4::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000 && RamEnabled()) return prgRam[address - 0x6000];
    return 0;
}

uint8_t Sunsoft4::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000 && RamEnabled()) prgRam[address - 0x6000] = val;
        return val;
    }
    switch (address & 0xF000) {
        case 0x8000: chrBank[0] = val; break;
        case 0x9000: chrBank[1] = val; break;
        case 0xA000: chrBank[2] = val; break;
        case 0xB000: chrBank[3] = val; break;
        case 0xC000: nametableBank[0] = val & 0x7F; break;
        case 0xD000: nametableBank[1] = val & 0x7F; break;
        case 0xE000: mirroring = val & 0x13; break;
        case 0xF000: prgReg = val & 0x1F; break;
    }
    SetBanks();
    return val;
}

