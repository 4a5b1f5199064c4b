// Taito boards 33 (TC0190), 48 (TC0690), 80 (X1-005) and 82 (X1-017).
#include "mapper_taito.h"

#include "cpu.h"
#include "ppu.h"

TaitoBoard::TaitoBoard(std::vector<uint8_t> image, const BoardNeeds& needs, bool isTc0690)
    : Mapper(std::move(image), needs), tc0690(isTc0690) {
    horizontal = !headerVertical();
    SetBanks();
}

void TaitoBoard::SetBanks() {
    MapPRG(8, 0, prgBank[0]);
    MapPRG(8, 1, prgBank[1]);
    MapPRG(8, 2, -2);
    MapPRG(8, 3, -1);
    MapCHR(2, 0, chrBank[0]);
    MapCHR(2, 1, chrBank[1]);
    for (int i = 0; i < 4; i++) MapCHR(1, 4 + i, chrBank[2 + i]);
    PPU::SetMirrorMode(horizontal ? PPU::HORIZONTAL : PPU::VERTICAL);
}

uint8_t TaitoBoard::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) return val;
    switch (address & 0xE003) {
        case 0x8000:
            prgBank[0] = val & 0x3F;
            if (!tc0690) horizontal = val & 0x40;
            break;
        case 0x8001: prgBank[1] = val & 0x3F; break;
        case 0x8002: chrBank[0] = val; break;
        case 0x8003: chrBank[1] = val; break;
        case 0xA000: case 0xA001: case 0xA002: case 0xA003: chrBank[2 + (address & 3)] = val; break;
        case 0xC000:
            if (tc0690) irqLatch = val ^ 0xFF;
            break;
        case 0xC001:
            if (tc0690) irqReload = true;
            break;
        case 0xC002:
            if (tc0690) irqEnabled = true;
            break;
        case 0xC003:
            if (tc0690) {
                irqEnabled = false;
                CPU::Clear_IRQ();
            }
            break;
        case 0xE000:
            if (tc0690) horizontal = val & 0x40;
            break;
    }
    SetBanks();
    return val;
}

// Board 4's counter: reload on zero or on request, else count down; the
// line rises when it reaches zero while enabled.
void TaitoBoard::CountLine() {
    if (irqCounter == 0 || irqReload) {
        irqReload = false;
        irqCounter = irqLatch;
    } else {
        irqCounter--;
    }
    if (irqEnabled && irqCounter == 0) CPU::Set_IRQ();
}

namespace {
template <int I>
constexpr MAPPER::Field<TaitoBoard> ChrTaito() {
    return MAPPER::Reg<&TaitoBoard::chrBank, I>(uint8_t(2 + I), 0, 255, "a CHR bank");
}
constexpr MAPPER::Field<TaitoBoard> kFields[] = {
    MAPPER::Reg<&TaitoBoard::prgBank, 0>(0, 0, 0x3F, "a PRG bank"),
    MAPPER::Reg<&TaitoBoard::prgBank, 1>(1, 0, 0x3F, "a PRG bank"),
    ChrTaito<0>(), ChrTaito<1>(), ChrTaito<2>(), ChrTaito<3>(), ChrTaito<4>(), ChrTaito<5>(),
    MAPPER::Reg<&TaitoBoard::horizontal>(8, 0, 1, "the mirroring"),
    MAPPER::Reg<&TaitoBoard::irqLatch>(9, 0, 255, "the IRQ reload value"),
    MAPPER::Reg<&TaitoBoard::irqCounter>(10, 0, 255, "the IRQ counter"),
    MAPPER::Reg<&TaitoBoard::irqEnabled>(11, 0, 1, "the IRQ enable"),
    MAPPER::Reg<&TaitoBoard::irqReload>(12, 0, 1, "the IRQ reload request"),
};
}  // namespace

MAPPER::SaveData TaitoBoard::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    MAPPER::GrabFields<TaitoBoard>(*this, kFields, data.regs);
    return data;
}

bool TaitoBoard::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    return Mapper::CheckSaveData(data, reason) && MAPPER::CheckFields<TaitoBoard>(kFields, data.regs, reason);
}

void TaitoBoard::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    MAPPER::LoadFields<TaitoBoard>(*this, kFields, data.regs);
    SetBanks();
}

// ---- 80 and 82: X1-005 and X1-017 ---------------------------------------------------

TaitoX1Board::TaitoX1Board(std::vector<uint8_t> image, bool isX1017) : Mapper(std::move(image), kNeeds), x1017(isX1017) {
    control = headerVertical() ? 1 : 0;
    SetBanks();
}

void TaitoX1Board::SetBanks() {
    for (int i = 0; i < 3; i++) MapPRG(8, i, prgBank[i]);
    MapPRG(8, 3, -1);
    // The 2 KB banks take the upper half of the pattern space when swapped.
    const int twoK = (control & 2) ? 2 : 0, oneK = (control & 2) ? 0 : 4;
    MapCHR(1, 2 * twoK, chrBank[0] & 0xFE);
    MapCHR(1, 2 * twoK + 1, chrBank[0] | 1);
    MapCHR(1, 2 * twoK + 2, chrBank[1] & 0xFE);
    MapCHR(1, 2 * twoK + 3, chrBank[1] | 1);
    for (int i = 0; i < 4; i++) MapCHR(1, oneK + i, chrBank[2 + i]);
    PPU::SetMirrorMode(control & 1 ? PPU::VERTICAL : PPU::HORIZONTAL);
}

// X1-005: 128 bytes at $7F00-$7FFF (seen twice) while the permission is $A3.
// X1-017: 2 KB at $6000, 2 KB at $6800 and 1 KB at $7000, each behind its key.
int TaitoX1Board::RamOffset(uint16_t address) const {
    if (!x1017) {
        return address >= 0x7F00 && permission[0] == 0xA3 ? 0x1F00 + (address & 0x7F) : -1;
    }
    if (address < 0x6800) return permission[0] == 0xCA ? address - 0x6000 : -1;
    if (address < 0x7000) return permission[1] == 0x69 ? address - 0x6000 : -1;
    if (address < 0x7400) return permission[2] == 0x84 ? address - 0x6000 : -1;
    return -1;
}

uint8_t TaitoX1Board::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address < 0x6000 || !hasWorkRam) return 0;
    const int offset = RamOffset(address);
    return offset >= 0 ? prgRam[size_t(offset)] : 0;
}

uint8_t TaitoX1Board::write8(uint16_t address, uint8_t val) {
    if (address >= 0x7EF0 && address <= 0x7EFF) {
        const int reg = address - 0x7EF0;
        if (reg < 6) {
            chrBank[reg] = val;
        } else if (!x1017) {
            switch (reg) {
                case 6: case 7: control = val & 1; break;
                case 8: case 9: permission[0] = val; break;
                case 10: case 11: prgBank[0] = val; break;
                case 12: case 13: prgBank[1] = val; break;
                case 14: case 15: prgBank[2] = val; break;
            }
        } else {
            switch (reg) {
                case 6: control = val & 3; break;
                case 7: case 8: case 9: permission[reg - 7] = val; break;
                case 10: case 11: case 12: prgBank[reg - 10] = uint8_t(val >> 2); break;
            }
        }
        SetBanks();
        return val;
    }
    if (address >= 0x6000 && address < 0x8000) {
        const int offset = RamOffset(address);
        if (offset >= 0) prgRam[size_t(offset)] = val;
    }
    return val;
}

namespace {
template <int I>
constexpr MAPPER::Field<TaitoX1Board> ChrX1() {
    return MAPPER::Reg<&TaitoX1Board::chrBank, I>(uint8_t(3 + I), 0, 255, "a CHR bank");
}
template <int I>
constexpr MAPPER::Field<TaitoX1Board> KeyX1() {
    return MAPPER::Reg<&TaitoX1Board::permission, I>(uint8_t(10 + I), 0, 255, "a RAM permission byte");
}
constexpr MAPPER::Field<TaitoX1Board> kFieldsX1[] = {
    MAPPER::Reg<&TaitoX1Board::prgBank, 0>(0, 0, 255, "a PRG bank"),
    MAPPER::Reg<&TaitoX1Board::prgBank, 1>(1, 0, 255, "a PRG bank"),
    MAPPER::Reg<&TaitoX1Board::prgBank, 2>(2, 0, 255, "a PRG bank"),
    ChrX1<0>(), ChrX1<1>(), ChrX1<2>(), ChrX1<3>(), ChrX1<4>(), ChrX1<5>(),
    MAPPER::Reg<&TaitoX1Board::control>(9, 0, 3, "the mirroring and CHR swap"),
    KeyX1<0>(), KeyX1<1>(), KeyX1<2>(),
};
}  // namespace

MAPPER::SaveData TaitoX1Board::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    MAPPER::GrabFields<TaitoX1Board>(*this, kFieldsX1, data.regs);
    return data;
}

bool TaitoX1Board::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    return Mapper::CheckSaveData(data, reason) && MAPPER::CheckFields<TaitoX1Board>(kFieldsX1, data.regs, reason);
}

void TaitoX1Board::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    MAPPER::LoadFields<TaitoX1Board>(*this, kFieldsX1, data.regs);
    SetBanks();
}
