// Namco's boards 206 (108 / DxROM), 76, 88, 95, 154 and 210 (175 / 340).
#include "core/boards/namco/namco.h"

#include "core/cart/mirroring.h"

// ---- the 108 family ---------------------------------------------------------------

namespace {
template <int I>
constexpr MAPPER::Field<Namco108Board> Bank108() {
    return MAPPER::Reg<&Namco108Board::bankRegister, I>(uint8_t(1 + I), 0, 0x3F, "a bank register");
}
constexpr MAPPER::Field<Namco108Board> kFields108[] = {
    MAPPER::Reg<&Namco108Board::bankSelect>(0, 0, 7, "the bank select"),
    Bank108<0>(), Bank108<1>(), Bank108<2>(), Bank108<3>(), Bank108<4>(), Bank108<5>(), Bank108<6>(), Bank108<7>(),
    MAPPER::Reg<&Namco108Board::page>(9, 0, 1, "the one-screen page"),
};
}  // namespace

Namco108Board::Namco108Board(std::vector<uint8_t> image, Variant v)
    : Mapper(std::move(image), kNeeds, kFields108), variant(v) {
    SetBanks();
}

void Namco108Board::SetBanks() {
    const uint8_t* r = bankRegister;
    MapPRG(8, 0, r[6] & 0x0F);
    MapPRG(8, 1, r[7] & 0x0F);
    MapPRG(8, 2, -2);
    MapPRG(8, 3, -1);
    if (variant == NAMCOT_3446) {
        for (int i = 0; i < 4; i++) MapCHR(2, i, r[2 + i] & 0x3F);
        return;
    }
    // Boards 88 and 154 tie CHR bit 6 to the pattern table half: the lower
    // half's banks come from the first 64 KB, the upper half's from the second.
    const bool split = variant == NAMCOT_3433 || variant == NAMCOT_3453;
    const int high = split ? 0x40 : 0;
    MapCHR(2, 0, (r[0] & 0x3E) >> 1);
    MapCHR(2, 1, (r[1] & 0x3E) >> 1);
    for (int i = 0; i < 4; i++) MapCHR(1, 4 + i, (r[2 + i] & 0x3F) | high);
    if (variant == NAMCOT_3425) {
        const bool top = r[0] & 0x20, bottom = r[1] & 0x20;
        if (top == bottom) {
            PPU::SetMirrorMode(top ? PPU::SINGLE_UPPER : PPU::SINGLE_LOWER);
        } else {
            PPU::SetMirrorMode(PPU::HORIZONTAL);
        }
    } else if (variant == NAMCOT_3453) {
        PPU::SetMirrorMode(page ? PPU::SINGLE_UPPER : PPU::SINGLE_LOWER);
    }
}

uint8_t Namco108Board::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) return val;
    if (variant == NAMCOT_3453) page = val >> 6 & 1;  // every write to $8000-$FFFF
    if (address < 0xA000) {
        if (address & 1) {
            bankRegister[bankSelect] = val & 0x3F;
        } else {
            bankSelect = val & 7;
        }
    }
    SetBanks();
    return val;
}

// ---- 210: Namco 175 and 340 -----------------------------------------------------------

namespace {
template <int I>
constexpr MAPPER::Field<Namco175> Chr175() {
    return MAPPER::Reg<&Namco175::chrBank, I>(uint8_t(I), 0, 255, "a CHR bank");
}
template <int I>
constexpr MAPPER::Field<Namco175> Prg175() {
    return MAPPER::Reg<&Namco175::prgBank, I>(uint8_t(8 + I), 0, 0x3F, "a PRG bank");
}
constexpr MAPPER::Field<Namco175> kNamco175Fields[] = {
    Chr175<0>(), Chr175<1>(), Chr175<2>(), Chr175<3>(), Chr175<4>(), Chr175<5>(), Chr175<6>(), Chr175<7>(),
    Prg175<0>(), Prg175<1>(), Prg175<2>(),
    MAPPER::Reg<&Namco175::mirroring>(11, 0, 3, "the mirroring"),
    MAPPER::Reg<&Namco175::ramEnabled>(12, 0, 1, "the RAM enable"),
    MAPPER::Reg<&Namco175::mirroringControl>(13, 0, 1, "the mirroring control flag"),
};
}  // namespace

Namco175::Namco175(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kNamco175Fields) {
    mirroringControl = header.submapper == 2;
    SetBanks();
}

void Namco175::SetBanks() {
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrBank[i]);
    for (int i = 0; i < 3; i++) MapPRG(8, i, prgBank[i]);
    MapPRG(8, 3, -1);
    if (mirroringControl) {
        // The 340's own order (its bits 7-6 at $E000).
        static constexpr PPU::Mirroring kNamco340Mirroring[4] = {PPU::SINGLE_LOWER, PPU::VERTICAL,
                                                                 PPU::SINGLE_UPPER, PPU::HORIZONTAL};
        PPU::SetMirrorMode(kNamco340Mirroring[mirroring & 3]);
    }
}

// The 175's 2 KB of RAM appears four times in $6000-$7FFF while enabled.
uint8_t Namco175::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000 && ramEnabled && hasWorkRam) return prgRam[address & 0x07FF];
    return 0;
}

uint8_t Namco175::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000 && ramEnabled) prgRam[address & 0x07FF] = val;
        return val;
    }
    if (address < 0xC000) {
        chrBank[(address - 0x8000) >> 11] = val;
    } else if (address < 0xC800) {
        ramEnabled = header.submapper != 2 && (val & 1);
    } else if (address >= 0xE000 && address < 0xE800) {
        prgBank[0] = val & 0x3F;
        mirroring = val >> 6;
        // An iNES image: the 340's mirroring bits in use are the sign of it.
        if (header.submapper == 0 && (val & 0xC0)) mirroringControl = true;
    } else if (address >= 0xE800 && address < 0xF000) {
        prgBank[1] = val & 0x3F;
    } else if (address >= 0xF000 && address < 0xF800) {
        prgBank[2] = val & 0x3F;
    }
    SetBanks();
    return val;
}

