// Boards 9 (Nintendo MMC2, PxROM) and 10 (Nintendo MMC4, FxROM).
#include "mapper9_10.h"

#include "ppu.h"

LatchMapper::LatchMapper(std::vector<uint8_t> image, bool prgRam)
    : Mapper(std::move(image), kNeeds), hasPrgRam(prgRam) {}

void LatchMapper::SetBanks() {
    SetPrgBanks();
    MapCHR(4, 0, chrBank0);
    MapCHR(4, 1, chrBank1);
    PPU::SetMirrorMode(horizontalMirroring ? PPU::HORIZONTAL : PPU::VERTICAL);
}

// The lower half reacts to the last eight bytes of tile $FD and to all of
// tile $FE; the upper half to all sixteen bytes of both.
void LatchMapper::Latch(uint16_t address) {
    if (address >= 0x0FD8 && address <= 0x0FDF) {
        latch0 = 0xFD;
        chrBank0 = chrBanks0[0];
        MapCHR(4, 0, chrBank0);
    } else if (address >= 0x0FE0 && address <= 0x0FEF) {
        latch0 = 0xFE;
        chrBank0 = chrBanks0[1];
        MapCHR(4, 0, chrBank0);
    } else if (address >= 0x1FD0 && address <= 0x1FDF) {
        latch1 = 0xFD;
        chrBank1 = chrBanks1[0];
        MapCHR(4, 1, chrBank1);
    } else if (address >= 0x1FE0 && address <= 0x1FEF) {
        latch1 = 0xFE;
        chrBank1 = chrBanks1[1];
        MapCHR(4, 1, chrBank1);
    }
}

uint8_t LatchMapper::write8(uint16_t address, uint8_t val) {
    if (hasPrgRam && address >= 0x6000 && address < 0x8000) prgRam[address - 0x6000] = val;
    switch (address >> 12) {
        case 0xA: prgBank = val & 0x0F; break;
        case 0xB: chrBanks0[0] = val & 0x1F; break;
        case 0xC: chrBanks0[1] = val & 0x1F; break;
        case 0xD: chrBanks1[0] = val & 0x1F; break;
        case 0xE: chrBanks1[1] = val & 0x1F; break;
        case 0xF: horizontalMirroring = val & 1; break;
    }
    if (address >= 0xB000 && address < 0xD000) chrBank0 = chrBanks0[latch0 == 0xFE];
    if (address >= 0xD000 && address < 0xF000) chrBank1 = chrBanks1[latch1 == 0xFE];
    SetBanks();
    return val;
}

MAPPER::SaveData LatchMapper::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    data.regs[REG_PRG_BANK] = prgBank;
    data.regs[REG_CHR_BANK0] = chrBank0;
    data.regs[REG_CHR_BANK1] = chrBank1;
    data.regs[REG_CHR_BANKS0] = chrBanks0[0];
    data.regs[REG_CHR_BANKS0 + 1] = chrBanks0[1];
    data.regs[REG_CHR_BANKS1] = chrBanks1[0];
    data.regs[REG_CHR_BANKS1 + 1] = chrBanks1[1];
    data.regs[REG_LATCH0] = latch0;
    data.regs[REG_LATCH1] = latch1;
    data.regs[REG_HORIZONTAL] = horizontalMirroring;
    return data;
}

bool LatchMapper::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    if (!Mapper::CheckSaveData(data, reason)) return false;
    for (int r : {REG_LATCH0, REG_LATCH1}) {
        if (data.regs[r] != 0xFD && data.regs[r] != 0xFE) {
            reason = "a CHR latch holds neither $FD nor $FE";
            return false;
        }
    }
    return true;
}

void LatchMapper::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    prgBank = data.regs[REG_PRG_BANK];
    chrBank0 = data.regs[REG_CHR_BANK0];
    chrBank1 = data.regs[REG_CHR_BANK1];
    chrBanks0[0] = data.regs[REG_CHR_BANKS0];
    chrBanks0[1] = data.regs[REG_CHR_BANKS0 + 1];
    chrBanks1[0] = data.regs[REG_CHR_BANKS1];
    chrBanks1[1] = data.regs[REG_CHR_BANKS1 + 1];
    latch0 = data.regs[REG_LATCH0];
    latch1 = data.regs[REG_LATCH1];
    horizontalMirroring = data.regs[REG_HORIZONTAL] != 0;
    SetBanks();
}

// ---- board 9 -------------------------------------------------------------------

Mapper9::Mapper9(std::vector<uint8_t> image) : LatchMapper(std::move(image), false) {
    horizontalMirroring = true;
    MapPRG(8, 1, 13);
    MapPRG(8, 2, 14);
    MapPRG(8, 3, 15);
    SetBanks();
}

void Mapper9::SetPrgBanks() { MapPRG(8, 0, prgBank); }

// ---- board 10 ------------------------------------------------------------------

Mapper10::Mapper10(std::vector<uint8_t> image) : LatchMapper(std::move(image), true) {
    horizontalMirroring = !headerVertical();
    SetBanks();
}

void Mapper10::SetPrgBanks() {
    MapPRG(16, 0, prgBank);
    MapPRG(16, 1, -1);
}
