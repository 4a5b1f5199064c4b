// Taito's boards 80 (X1-005) and 82 (X1-017).
#include "core/boards/taito/x1_005_x1_017.h"

#include "core/cart/mirroring.h"

// ---- 80: X1-005 ----------------------------------------------------------------------

namespace {
template <int I>
constexpr MAPPER::Field<TaitoX1005> ChrX1005() {
    return MAPPER::Reg<&TaitoX1005::chrBank, I>(uint8_t(I), 0, 255, "a CHR register");
}
template <int I>
constexpr MAPPER::Field<TaitoX1005> PrgX1005() {
    return MAPPER::Reg<&TaitoX1005::prgBank, I>(uint8_t(8 + I), 0, 255, "a PRG register");
}
constexpr MAPPER::Field<TaitoX1005> kX1005Fields[] = {
    ChrX1005<0>(), ChrX1005<1>(), ChrX1005<2>(), ChrX1005<3>(), ChrX1005<4>(), ChrX1005<5>(),
    MAPPER::Reg<&TaitoX1005::mirroring>(6, 0, 1, "the mirroring"),
    MAPPER::Reg<&TaitoX1005::ramKey>(7, 0, 255, "the RAM key"),
    PrgX1005<0>(), PrgX1005<1>(), PrgX1005<2>(),
};
}  // namespace

TaitoX1005::TaitoX1005(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kX1005Fields) {
    SetBanks();
}

void TaitoX1005::SetBanks() {
    MapCHR(2, 0, chrBank[0] >> 1);
    MapCHR(2, 1, chrBank[1] >> 1);
    for (int i = 0; i < 4; i++) MapCHR(1, 4 + i, chrBank[2 + i]);
    for (int i = 0; i < 3; i++) MapPRG(8, i, prgBank[i]);
    MapPRG(8, 3, -1);
    PPU::SetMirrorMode(mirroring & 1 ? PPU::VERTICAL : PPU::HORIZONTAL);
}

uint8_t TaitoX1005::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x7F00 && RamEnabled()) return prgRam[address & 0x7F];
    return 0;
}

uint8_t TaitoX1005::write8(uint16_t address, uint8_t val) {
    if (address >= 0x7F00 && address < 0x8000) {
        if (RamEnabled()) prgRam[address & 0x7F] = val;
        return val;
    }
    if (address < 0x7EF0 || address > 0x7EFF) return val;
    // $7EF6-$7EFF answer in pairs.
    switch (address & 0x0F) {
        case 0: case 1: case 2: case 3: case 4: case 5: chrBank[address & 0x0F] = val; break;
        case 6: case 7: mirroring = val & 1; break;
        case 8: case 9: ramKey = val; break;
        case 0xA: case 0xB: prgBank[0] = val; break;
        case 0xC: case 0xD: prgBank[1] = val; break;
        case 0xE: case 0xF: prgBank[2] = val; break;
    }
    SetBanks();
    return val;
}

// ---- 82: X1-017 ----------------------------------------------------------------------

namespace {
template <int I>
constexpr MAPPER::Field<TaitoX1017> ChrX1017() {
    return MAPPER::Reg<&TaitoX1017::chrBank, I>(uint8_t(I), 0, 255, "a CHR register");
}
template <int I>
constexpr MAPPER::Field<TaitoX1017> KeyX1017() {
    return MAPPER::Reg<&TaitoX1017::ramKey, I>(uint8_t(7 + I), 0, 255, "a RAM key");
}
template <int I>
constexpr MAPPER::Field<TaitoX1017> PrgX1017() {
    return MAPPER::Reg<&TaitoX1017::prgBank, I>(uint8_t(10 + I), 0, 255, "a PRG register");
}
constexpr MAPPER::Field<TaitoX1017> kX1017Fields[] = {
    ChrX1017<0>(), ChrX1017<1>(), ChrX1017<2>(), ChrX1017<3>(), ChrX1017<4>(), ChrX1017<5>(),
    MAPPER::Reg<&TaitoX1017::mode>(6, 0, 3, "the mode"),
    KeyX1017<0>(), KeyX1017<1>(), KeyX1017<2>(),
    PrgX1017<0>(), PrgX1017<1>(), PrgX1017<2>(),
};
}  // namespace

TaitoX1017::TaitoX1017(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kX1017Fields) {
    SetBanks();
}

void TaitoX1017::SetBanks() {
    // Bit 1 of the mode swaps the 2 KB half and the 1 KB half of the pattern tables.
    const int twoKb = mode & 2 ? 2 : 0, oneKb = mode & 2 ? 0 : 4;
    MapCHR(2, twoKb, chrBank[0] >> 1);
    MapCHR(2, twoKb + 1, chrBank[1] >> 1);
    for (int i = 0; i < 4; i++) MapCHR(1, oneKb + i, chrBank[2 + i]);
    for (int i = 0; i < 3; i++) MapPRG(8, i, prgBank[i] >> 2);
    MapPRG(8, 3, -1);
    PPU::SetMirrorMode(mode & 1 ? PPU::VERTICAL : PPU::HORIZONTAL);
}

bool TaitoX1017::RamEnabled(uint16_t offset) const {
    if (offset < 0x0800) return ramKey[0] == 0xCA;
    if (offset < 0x1000) return ramKey[1] == 0x69;
    if (offset < 0x1400) return ramKey[2] == 0x84;
    return false;
}

uint8_t TaitoX1017::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000 && RamEnabled(uint16_t(address - 0x6000))) return prgRam[address - 0x6000];
    return 0;
}

uint8_t TaitoX1017::write8(uint16_t address, uint8_t val) {
    if (address >= 0x6000 && address < 0x7400) {
        if (RamEnabled(uint16_t(address - 0x6000))) prgRam[address - 0x6000] = val;
        return val;
    }
    if (address < 0x7EF0 || address > 0x7EFC) return val;
    const int reg = address & 0x0F;
    if (reg < 6) chrBank[reg] = val;
    else if (reg == 6) mode = val & 3;
    else if (reg < 10) ramKey[reg - 7] = val;
    else prgBank[reg - 10] = val;
    SetBanks();
    return val;
}

