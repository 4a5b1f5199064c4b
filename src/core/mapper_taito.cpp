// Taito's boards 80 (X1-005), 82 (X1-017), 33 (TC0190) and 48 (TC0690).
#include "mapper_taito.h"

#include "cpu.h"
#include "ppu.h"

namespace {

template <class Board>
MAPPER::SaveData Grab(Board& board, std::span<const MAPPER::Field<Board>> fields) {
    MAPPER::SaveData data = board.Mapper::GrabSaveData();
    MAPPER::GrabFields<Board>(board, fields, data.regs);
    return data;
}

}  // namespace

// ---- 80: X1-005 ----------------------------------------------------------------------

Mapper80::Mapper80(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    SetBanks();
}

void Mapper80::SetBanks() {
    MapCHR(2, 0, chrBank[0] >> 1);
    MapCHR(2, 1, chrBank[1] >> 1);
    for (int i = 0; i < 4; i++) MapCHR(1, 4 + i, chrBank[2 + i]);
    for (int i = 0; i < 3; i++) MapPRG(8, i, prgBank[i]);
    MapPRG(8, 3, -1);
    PPU::SetMirrorMode(mirroring & 1 ? PPU::VERTICAL : PPU::HORIZONTAL);
}

uint8_t Mapper80::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x7F00 && RamEnabled()) return prgRam[address & 0x7F];
    return 0;
}

uint8_t Mapper80::write8(uint16_t address, uint8_t val) {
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

namespace {
template <int I>
constexpr MAPPER::Field<Mapper80> Chr80() {
    return MAPPER::Reg<&Mapper80::chrBank, I>(uint8_t(I), 0, 255, "a CHR register");
}
template <int I>
constexpr MAPPER::Field<Mapper80> Prg80() {
    return MAPPER::Reg<&Mapper80::prgBank, I>(uint8_t(8 + I), 0, 255, "a PRG register");
}
constexpr MAPPER::Field<Mapper80> kFields80[] = {
    Chr80<0>(), Chr80<1>(), Chr80<2>(), Chr80<3>(), Chr80<4>(), Chr80<5>(),
    MAPPER::Reg<&Mapper80::mirroring>(6, 0, 1, "the mirroring"),
    MAPPER::Reg<&Mapper80::ramKey>(7, 0, 255, "the RAM key"),
    Prg80<0>(), Prg80<1>(), Prg80<2>(),
};
}  // namespace

MAPPER::SaveData Mapper80::GrabSaveData() { return Grab<Mapper80>(*this, kFields80); }

bool Mapper80::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    return Mapper::CheckSaveData(data, reason) && MAPPER::CheckFields<Mapper80>(kFields80, data.regs, reason);
}

void Mapper80::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    MAPPER::LoadFields<Mapper80>(*this, kFields80, data.regs);
    SetBanks();
}

// ---- 82: X1-017 ----------------------------------------------------------------------

Mapper82::Mapper82(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    SetBanks();
}

void Mapper82::SetBanks() {
    // Bit 1 of the mode swaps the 2 KB half and the 1 KB half of the pattern tables.
    const int twoKb = mode & 2 ? 2 : 0, oneKb = mode & 2 ? 0 : 4;
    MapCHR(2, twoKb, chrBank[0] >> 1);
    MapCHR(2, twoKb + 1, chrBank[1] >> 1);
    for (int i = 0; i < 4; i++) MapCHR(1, oneKb + i, chrBank[2 + i]);
    for (int i = 0; i < 3; i++) MapPRG(8, i, prgBank[i] >> 2);
    MapPRG(8, 3, -1);
    PPU::SetMirrorMode(mode & 1 ? PPU::VERTICAL : PPU::HORIZONTAL);
}

bool Mapper82::RamEnabled(uint16_t offset) const {
    if (offset < 0x0800) return ramKey[0] == 0xCA;
    if (offset < 0x1000) return ramKey[1] == 0x69;
    if (offset < 0x1400) return ramKey[2] == 0x84;
    return false;
}

uint8_t Mapper82::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000 && RamEnabled(uint16_t(address - 0x6000))) return prgRam[address - 0x6000];
    return 0;
}

uint8_t Mapper82::write8(uint16_t address, uint8_t val) {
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

namespace {
template <int I>
constexpr MAPPER::Field<Mapper82> Chr82() {
    return MAPPER::Reg<&Mapper82::chrBank, I>(uint8_t(I), 0, 255, "a CHR register");
}
template <int I>
constexpr MAPPER::Field<Mapper82> Key82() {
    return MAPPER::Reg<&Mapper82::ramKey, I>(uint8_t(7 + I), 0, 255, "a RAM key");
}
template <int I>
constexpr MAPPER::Field<Mapper82> Prg82() {
    return MAPPER::Reg<&Mapper82::prgBank, I>(uint8_t(10 + I), 0, 255, "a PRG register");
}
constexpr MAPPER::Field<Mapper82> kFields82[] = {
    Chr82<0>(), Chr82<1>(), Chr82<2>(), Chr82<3>(), Chr82<4>(), Chr82<5>(),
    MAPPER::Reg<&Mapper82::mode>(6, 0, 3, "the mode"),
    Key82<0>(), Key82<1>(), Key82<2>(),
    Prg82<0>(), Prg82<1>(), Prg82<2>(),
};
}  // namespace

MAPPER::SaveData Mapper82::GrabSaveData() { return Grab<Mapper82>(*this, kFields82); }

bool Mapper82::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    return Mapper::CheckSaveData(data, reason) && MAPPER::CheckFields<Mapper82>(kFields82, data.regs, reason);
}

void Mapper82::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    MAPPER::LoadFields<Mapper82>(*this, kFields82, data.regs);
    SetBanks();
}

// ---- 33 and 48: TC0190 and TC0690 ------------------------------------------------------

TaitoTc0190Board::TaitoTc0190Board(std::vector<uint8_t> image, const BoardNeeds& needs, bool isTc0690)
    : Mapper(std::move(image), needs), tc0690(isTc0690) {
    horizontal = !headerVertical();
    SetBanks();
}

void TaitoTc0190Board::SetBanks() {
    MapPRG(8, 0, prgBank[0]);
    MapPRG(8, 1, prgBank[1]);
    MapPRG(8, 2, -2);
    MapPRG(8, 3, -1);
    // The 2 KB registers count in 2 KB units: no bit of them is dropped.
    MapCHR(2, 0, chrBank[0]);
    MapCHR(2, 1, chrBank[1]);
    for (int i = 0; i < 4; i++) MapCHR(1, 4 + i, chrBank[2 + i]);
    PPU::SetMirrorMode(horizontal ? PPU::HORIZONTAL : PPU::VERTICAL);
}

uint8_t TaitoTc0190Board::write8(uint16_t address, uint8_t val) {
    // The TC0190 answers only in $8000-$BFFF.
    if (address < 0x8000 || (!tc0690 && address >= 0xC000)) return val;
    switch (address & 0xE003) {
        case 0x8000:
            prgBank[0] = val & 0x3F;
            if (!tc0690) horizontal = val & 0x40;
            break;
        case 0x8001: prgBank[1] = val & 0x3F; break;
        case 0x8002: chrBank[0] = val; break;
        case 0x8003: chrBank[1] = val; break;
        case 0xA000: case 0xA001: case 0xA002: case 0xA003: chrBank[2 + (address & 3)] = val; break;
        case 0xC000: irqLatch = uint8_t(val ^ 0xFF); break;
        case 0xC001:
            irqCounter = 0;
            irqReload = true;
            break;
        case 0xC002: irqEnabled = true; break;
        case 0xC003:
            irqEnabled = false;
            CPU::Clear_IRQ();
            break;
        case 0xE000: horizontal = val & 0x40; break;
        default: return val;
    }
    SetBanks();
    return val;
}

// As board 4's counter: reload when at zero (or asked to), else count down;
// at zero with the interrupt enabled, raise the line.
void TaitoTc0190Board::CountLine() {
    if (irqCounter == 0 || irqReload) {
        irqCounter = irqLatch;
        irqReload = false;
    } else {
        irqCounter--;
    }
    if (irqEnabled && irqCounter == 0) CPU::Set_IRQ();
}

namespace {
using Tc = TaitoTc0190Board;
template <int I>
constexpr MAPPER::Field<Tc> ChrTc() {
    return MAPPER::Reg<&Tc::chrBank, I>(uint8_t(2 + I), 0, 255, "a CHR bank");
}
constexpr MAPPER::Field<Tc> kFieldsTc[] = {
    MAPPER::Reg<&Tc::prgBank, 0>(0, 0, 0x3F, "the first PRG bank"),
    MAPPER::Reg<&Tc::prgBank, 1>(1, 0, 0x3F, "the second PRG bank"),
    ChrTc<0>(), ChrTc<1>(), ChrTc<2>(), ChrTc<3>(), ChrTc<4>(), ChrTc<5>(),
    MAPPER::Reg<&Tc::horizontal>(8, 0, 1, "the mirroring"),
    MAPPER::Reg<&Tc::irqLatch>(9, 0, 255, "the reload value"),
    MAPPER::Reg<&Tc::irqCounter>(10, 0, 255, "the counter"),
    MAPPER::Reg<&Tc::irqEnabled>(11, 0, 1, "the interrupt enable"),
    MAPPER::Reg<&Tc::irqReload>(12, 0, 1, "the reload flag"),
};
}  // namespace

MAPPER::SaveData TaitoTc0190Board::GrabSaveData() { return Grab<Tc>(*this, kFieldsTc); }

bool TaitoTc0190Board::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    return Mapper::CheckSaveData(data, reason) && MAPPER::CheckFields<Tc>(kFieldsTc, data.regs, reason);
}

void TaitoTc0190Board::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    MAPPER::LoadFields<Tc>(*this, kFieldsTc, data.regs);
    SetBanks();
}
