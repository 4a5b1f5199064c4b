// Boards 9 (Nintendo MMC2, PxROM) and 10 (Nintendo MMC4, FxROM).
#include "core/boards/nintendo/mmc2_mmc4.h"

#include "core/cart/mirroring.h"

namespace {
constexpr MAPPER::Field<LatchMapper> kFields[] = {
    MAPPER::Reg<&LatchMapper::prgBank>(LatchMapper::REG_PRG_BANK, 0, 15, "the PRG bank"),
    MAPPER::Reg<&LatchMapper::chrBank0>(LatchMapper::REG_CHR_BANK0, 0, 31, "the shown lower CHR bank"),
    MAPPER::Reg<&LatchMapper::chrBank1>(LatchMapper::REG_CHR_BANK1, 0, 31, "the shown upper CHR bank"),
    MAPPER::Reg<&LatchMapper::chrBanks0, 0>(LatchMapper::REG_CHR_BANKS0, 0, 31, "the lower $FD bank"),
    MAPPER::Reg<&LatchMapper::chrBanks0, 1>(LatchMapper::REG_CHR_BANKS0 + 1, 0, 31, "the lower $FE bank"),
    MAPPER::Reg<&LatchMapper::chrBanks1, 0>(LatchMapper::REG_CHR_BANKS1, 0, 31, "the upper $FD bank"),
    MAPPER::Reg<&LatchMapper::chrBanks1, 1>(LatchMapper::REG_CHR_BANKS1 + 1, 0, 31, "the upper $FE bank"),
    MAPPER::Reg<&LatchMapper::latch0>(LatchMapper::REG_LATCH0, 0xFD, 0xFE, "the lower CHR latch"),
    MAPPER::Reg<&LatchMapper::latch1>(LatchMapper::REG_LATCH1, 0xFD, 0xFE, "the upper CHR latch"),
    MAPPER::Reg<&LatchMapper::horizontalMirroring>(LatchMapper::REG_HORIZONTAL, 0, 1, "the mirroring flag"),
};
}  // namespace

LatchMapper::LatchMapper(std::vector<uint8_t> image, bool prgRam)
    : Mapper(std::move(image), kNeeds, kFields), hasPrgRam(prgRam) {}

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
