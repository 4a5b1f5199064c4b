// Sunsoft boards 67 (Sunsoft-3) and 68 (Sunsoft-4).
#include "mapper_sunsoft.h"

#include "cpu.h"
#include "ppu.h"

namespace {
constexpr PPU::Mirroring kModes[4] = {PPU::VERTICAL, PPU::HORIZONTAL, PPU::SINGLE_LOWER, PPU::SINGLE_UPPER};

template <class Board, int I>
constexpr MAPPER::Field<Board> ChrField() {
    return MAPPER::Reg<&Board::chrBank, I>(uint8_t(1 + I), 0, 255, "a CHR bank");
}
}  // namespace

// ---- 67: Sunsoft-3 -------------------------------------------------------------------

Mapper67::Mapper67(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    mirroring = headerVertical() ? 0 : 1;
    SetBanks();
}

void Mapper67::SetBanks() {
    MapPRG(16, 0, prgBank);
    MapPRG(16, 1, -1);
    for (int i = 0; i < 4; i++) MapCHR(2, i, chrBank[i]);
    PPU::SetMirrorMode(kModes[mirroring & 3]);
}

// Registers at $8800-$FFFF where address line 11 is high.
uint8_t Mapper67::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000) prgRam[address - 0x6000] = val;
        return val;
    }
    if (!(address & 0x0800)) return val;
    switch (address & 0xF000) {
        case 0x8000: case 0x9000: case 0xA000: case 0xB000: chrBank[(address >> 12) & 3] = val; break;
        case 0xC000:
            irqCounter = secondWrite ? uint16_t((irqCounter & 0xFF00) | val) : uint16_t((irqCounter & 0x00FF) | val << 8);
            secondWrite = !secondWrite;
            break;
        case 0xD000:
            CPU::Clear_IRQ();
            irqEnabled = val & 0x10;
            secondWrite = false;
            break;
        case 0xE000: mirroring = val & 3; break;
        case 0xF000: prgBank = val & 0x0F; break;
    }
    SetBanks();
    return val;
}

void Mapper67::SignalCPU() {
    if (!irqEnabled) return;
    if (irqCounter-- == 0) {
        irqEnabled = false;
        CPU::Set_IRQ();
    }
}

namespace {
constexpr MAPPER::Field<Mapper67> kFields67[] = {
    MAPPER::Reg<&Mapper67::prgBank>(0, 0, 15, "the PRG bank"),
    ChrField<Mapper67, 0>(), ChrField<Mapper67, 1>(), ChrField<Mapper67, 2>(), ChrField<Mapper67, 3>(),
    MAPPER::Reg<&Mapper67::mirroring>(5, 0, 3, "the mirroring"),
    MAPPER::Reg<&Mapper67::irqEnabled>(6, 0, 1, "the IRQ enable"),
    MAPPER::Reg<&Mapper67::secondWrite>(7, 0, 1, "the counter write toggle"),
    MAPPER::Reg<&Mapper67::irqCounter>(8, 0, 0xFFFF, "the IRQ counter"),
};
}  // namespace

MAPPER::SaveData Mapper67::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    MAPPER::GrabFields<Mapper67>(*this, kFields67, data.regs);
    return data;
}

bool Mapper67::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    return Mapper::CheckSaveData(data, reason) && MAPPER::CheckFields<Mapper67>(kFields67, data.regs, reason);
}

void Mapper67::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    MAPPER::LoadFields<Mapper67>(*this, kFields67, data.regs);
    SetBanks();
}

// ---- 68: Sunsoft-4 -------------------------------------------------------------------

Mapper68::Mapper68(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    control = headerVertical() ? 0 : 1;
    SetBanks();
}

void Mapper68::SetBanks() {
    MapPRG(16, 0, prgBank & 0x0F);
    MapPRG(16, 1, -1);
    for (int i = 0; i < 4; i++) MapCHR(2, i, chrBank[i]);
    PPU::SetMirrorMode(kModes[control & 3]);
    PPU::DisableCIRAM(control & 0x10);
}

uint8_t Mapper68::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000 && RamEnabled() && hasWorkRam) return prgRam[address - 0x6000];
    return 0;
}

// The nametable's page by the mirroring, then that page's 1 KB of CHR ROM
// (the bank register's value with bit 7 set).
uint8_t Mapper68::ReadExtraRAM(uint16_t address) {
    const int table = (address >> 10) & 3;
    static constexpr uint8_t kPage[4][4] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    const uint32_t bank = uint32_t(ntBank[kPage[control & 3][table]] | 0x80);
    return chr[(bank * 1024 + (address & 0x3FF)) % chrSize];
}

uint8_t Mapper68::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000 && RamEnabled()) prgRam[address - 0x6000] = val;
        return val;
    }
    switch (address & 0xF000) {
        case 0x8000: case 0x9000: case 0xA000: case 0xB000: chrBank[(address >> 12) & 3] = val; break;
        case 0xC000: ntBank[0] = val & 0x7F; break;
        case 0xD000: ntBank[1] = val & 0x7F; break;
        case 0xE000: control = val & 0x13; break;
        case 0xF000: prgBank = val & 0x1F; break;
    }
    SetBanks();
    return val;
}

namespace {
constexpr MAPPER::Field<Mapper68> kFields68[] = {
    MAPPER::Reg<&Mapper68::prgBank>(0, 0, 0x1F, "the PRG bank"),
    ChrField<Mapper68, 0>(), ChrField<Mapper68, 1>(), ChrField<Mapper68, 2>(), ChrField<Mapper68, 3>(),
    MAPPER::Reg<&Mapper68::ntBank, 0>(5, 0, 0x7F, "a nametable bank"),
    MAPPER::Reg<&Mapper68::ntBank, 1>(6, 0, 0x7F, "a nametable bank"),
    MAPPER::Reg<&Mapper68::control>(7, 0, 0x13, "the nametable control"),
};
}  // namespace

MAPPER::SaveData Mapper68::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    MAPPER::GrabFields<Mapper68>(*this, kFields68, data.regs);
    return data;
}

bool Mapper68::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    return Mapper::CheckSaveData(data, reason) && MAPPER::CheckFields<Mapper68>(kFields68, data.regs, reason);
}

void Mapper68::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    MAPPER::LoadFields<Mapper68>(*this, kFields68, data.regs);
    SetBanks();
}
