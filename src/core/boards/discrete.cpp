// The discrete and simple boards 0, 2, 3, 7, 11, 66, 13, 28, 30, 34, 38, 71,
// 78, 79/146, 87, 94, 97, 140, 152, 180, 184, 185 and 232 (names in the header).
#include "core/boards/discrete.h"

#include <algorithm>
#include <cstring>

#include "core/cart/mirroring.h"

namespace {

bool InRom(uint16_t address) { return address >= 0x8000; }
bool InWorkArea(uint16_t address) { return address >= 0x6000 && address < 0x8000; }
void OneScreen(bool upper) { PPU::SetMirrorMode(upper ? PPU::SINGLE_UPPER : PPU::SINGLE_LOWER); }

}  // namespace

// ---- board 0 ---------------------------------------------------------------

Mapper0::Mapper0(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    MapPRG(32, 0, 0);
    MapCHR(8, 0, 0);
}

uint8_t Mapper0::write8(uint16_t address, uint8_t val) {
    if (header.battery && hasWorkRam && address >= 0x6000 && address < 0x8000) prgRam[address - 0x6000] = val;
    return val;
}

// ---- board 2: switchable 16 KB at $8000, last bank fixed at $C000 -----------

namespace {
constexpr MAPPER::Field<Mapper2> kMapper2Fields[] = {
    MAPPER::Reg<&Mapper2::bank>(0, 0, 255, "the PRG bank"),
    MAPPER::Reg<&Mapper2::verticalMirroring>(1, 0, 1, "the mirroring flag"),
};
}  // namespace

Mapper2::Mapper2(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kMapper2Fields) {
    verticalMirroring = headerVertical();
    PPU::SetMirrorMode(verticalMirroring ? PPU::VERTICAL : PPU::HORIZONTAL);
    SetBanks();
}

void Mapper2::SetBanks() {
    MapPRG(16, 0, bank);
    MapPRG(16, 1, -1);
    MapCHR(8, 0, 0);
}

uint8_t Mapper2::write8(uint16_t address, uint8_t val) {
    if (address >= 0x8000) {
        // As many bits as the ROM has 16 KB banks: the number wraps by its
        // size. A ROM of less than 16 KB is its one bank (MapPRG repeats it).
        bank = uint8_t(val % std::max<uint32_t>(1, prgSize / 16384));
        SetBanks();
    }
    return val;
}

// ---- board 3: 8 KB CHR switching ---------------------------------------------

namespace {
constexpr MAPPER::Field<Mapper3> kMapper3Fields[] = {
    MAPPER::Reg<&Mapper3::chrBank>(0, 0, 255, "the CHR bank"),
    MAPPER::Reg<&Mapper3::verticalMirroring>(1, 0, 1, "the mirroring flag"),
};
}  // namespace

Mapper3::Mapper3(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kMapper3Fields) {
    verticalMirroring = headerVertical();
    MapPRG(16, 0, 0);
    MapPRG(16, 1, 1);
    PPU::SetMirrorMode(verticalMirroring ? PPU::VERTICAL : PPU::HORIZONTAL);
    SetBanks();
}

void Mapper3::SetBanks() { MapCHR(8, 0, chrBank); }

uint8_t Mapper3::write8(uint16_t address, uint8_t val) {
    if (address >= 0x8000) {
        chrBank = val;
        SetBanks();
    }
    return val;
}

// ---- board 7: 32 KB PRG switching, single-screen nametables ----------------

Mapper7::Mapper7(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    SetBanks();
}

void Mapper7::SetBanks() {
    MapPRG(32, 0, reg & 7);
    MapCHR(8, 0, 0);
    OneScreen(reg & 0x10);
}

uint8_t Mapper7::write8(uint16_t address, uint8_t val) {
    if (address >= 0x8000) {
        reg = val;
        SetBanks();
    }
    return val;
}

// ---- board 11: 32 KB PRG and 8 KB CHR in one register ------------------------

namespace {
constexpr MAPPER::Field<Mapper11> kMapper11Fields[] = {
    MAPPER::Reg<&Mapper11::reg>(0, 0, 255, "the bank register"),
};
}  // namespace

Mapper11::Mapper11(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kMapper11Fields) {
    SetBanks();
}

void Mapper11::SetBanks() {
    MapPRG(32, 0, reg & 3);
    MapCHR(8, 0, reg >> 4);
}

uint8_t Mapper11::write8(uint16_t address, uint8_t val) {
    if (address >= 0x8000) {
        reg = val;
        SetBanks();
    }
    return val;
}

// ---- board 66: 32 KB PRG in bits 4-5, 8 KB CHR in bits 0-1 -----------------

namespace {
constexpr MAPPER::Field<Mapper66> kMapper66Fields[] = {
    MAPPER::Reg<&Mapper66::reg>(0, 0, 51, "the bank register"),
};
}  // namespace

Mapper66::Mapper66(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kMapper66Fields) {
    SetBanks();
}

void Mapper66::SetBanks() {
    MapPRG(32, 0, reg >> 4);
    MapCHR(8, 0, reg & 3);
}

uint8_t Mapper66::write8(uint16_t address, uint8_t val) {
    if (address >= 0x8000) {
        reg = val & 0x33;
        SetBanks();
    }
    return val;
}

// ---- what the others share -----------------------------------------------------------

DiscreteBoard::DiscreteBoard(std::vector<uint8_t> image, const BoardNeeds& needs,
                             std::span<const MAPPER::RegField> fields)
    : Mapper(std::move(image), needs, fields) {}

void DiscreteBoard::AtLeastChrRam(uint32_t size) {
    if (hasChrRam && !header.nes2 && chrSize < size) UseChrRam(size);
}

uint8_t DiscreteBoard::write8(uint16_t address, uint8_t val) {
    if (hasPrgRam && InWorkArea(address)) prgRam[address - 0x6000] = val;
    Latch(address, val);
    Apply();
    return val;
}

void DiscreteBoard::AfterGrab(MAPPER::SaveData& data) const {
    if (hasChrRam && chrSize > 8192) {
        if (!hasPrgRam) std::memcpy(data.prgRam, chr + 8192, std::min<uint32_t>(8192, chrSize - 8192));
        if (chrSize > 16384) std::memcpy(data.extraRam, chr + 16384, std::min<uint32_t>(4096, chrSize - 16384));
    }
}

void DiscreteBoard::AfterLoad(const MAPPER::SaveData& data) {
    if (hasChrRam && chrSize > 8192) {
        if (!hasPrgRam) std::memcpy(chr + 8192, data.prgRam, std::min<uint32_t>(8192, chrSize - 8192));
        if (chrSize > 16384) std::memcpy(chr + 16384, data.extraRam, std::min<uint32_t>(4096, chrSize - 16384));
    }
    Apply();
}

// A board's fields (its latches in the record), then its constructor: common
// construction with those fields, then its power-on banks.
#define QUILLMOTH_DISCRETE_FIELDS(Name, ...) \
    namespace {                              \
    constexpr MAPPER::Field<Name> k##Name##Fields[] = {__VA_ARGS__}; \
    }
#define QUILLMOTH_DISCRETE_CONSTRUCTOR(Name, ...)                                                    \
    Name::Name(std::vector<uint8_t> image) : DiscreteBoard(std::move(image), kNeeds, k##Name##Fields) { \
        __VA_ARGS__;                                                                                 \
        Apply();                                                                                     \
    }

// ---- 13 CPROM --------------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(Cprom, LatchField<0>(3, "the CHR bank"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(Cprom, AtLeastChrRam(16384))

void Cprom::Latch(uint16_t address, uint8_t val) {
    if (InRom(address)) latch[0] = val & 3;
}

void Cprom::Apply() {
    MapPRG(32, 0, 0);
    MapCHR(4, 0, 0);
    MapCHR(4, 1, latch[0]);
}

// ---- 28 Action 53 ----------------------------------------------------------------

// Power-on: the outer bank register all ones and a 32 KB mode, so the last
// 32 KB (the menu) is at $8000.
QUILLMOTH_DISCRETE_FIELDS(Action53, LatchField<0>(3, "the register select"), LatchField<1>(3, "the CHR bank"),
                          LatchField<2>(15, "the inner PRG bank"), LatchField<3>(0x3F, "the mode"),
                          LatchField<4>(255, "the outer PRG bank"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(Action53, AtLeastChrRam(32768); latch[4] = 0xFF)

void Action53::Latch(uint16_t address, uint8_t val) {
    if (address >= 0x5000 && address < 0x6000) {
        latch[0] = uint8_t((val >> 6 & 2) | (val & 1));  // $00, $01, $80, $81
        return;
    }
    if (!InRom(address)) return;
    // In the one-screen modes bit 4 of a CHR or inner-bank write picks the page.
    auto page = [&] {
        if (!(latch[3] & 2)) latch[3] = uint8_t((latch[3] & ~1) | (val >> 4 & 1));
    };
    switch (latch[0]) {
        case 0: latch[1] = val & 3; page(); break;
        case 1: latch[2] = val & 0x0F; page(); break;
        case 2: latch[3] = val & 0x3F; break;
        case 3: latch[4] = val; break;
    }
}

void Action53::Apply() {
    const int mode = latch[3] >> 2 & 3;
    const int mask = (2 << (latch[3] >> 4 & 3)) - 1;  // 16 KB banks of one game
    const int outer = latch[4] << 1, inner = latch[2];
    for (int half = 0; half < 2; half++) {
        int bank;
        if (mode < 2) {
            bank = (outer & ~mask) | (((inner << 1) | half) & mask);
        } else if ((mode == 2 && half == 0) || (mode == 3 && half == 1)) {
            bank = outer | half;  // the fixed half: the outer 32 KB's first or last 16 KB
        } else {
            bank = (outer & ~mask) | (inner & mask);
        }
        MapPRG(16, half, bank);
    }
    MapCHR(8, 0, latch[1]);
    // Mode bits 0-1 number the arrangements as the PPU does (one-screen
    // lower, one-screen upper, vertical, horizontal).
    PPU::SetMirrorMode(latch[3] & 3);
}

// ---- 30 UNROM 512 ---------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(Unrom512, LatchField<0>(255, "the latch"))

Unrom512::Unrom512(std::vector<uint8_t> image) : Unrom512(std::move(image), kNeeds, kUnrom512Fields) {}

Unrom512::Unrom512(std::vector<uint8_t> image, const BoardNeeds& needs, std::span<const MAPPER::RegField> fields)
    : DiscreteBoard(std::move(image), needs, fields) {
    AtLeastChrRam(32768);
    const bool bit0 = rom[6] & 1, bit3 = rom[6] & 8;
    oneScreen = bit3 && !bit0;
    fourScreen = bit3 && bit0;
    PPU::DisableCIRAM(fourScreen);
    Apply();
}

void Unrom512::Latch(uint16_t address, uint8_t val) {
    if (InRom(address)) latch[0] = val;
}

void Unrom512::Apply() {
    MapPRG(16, 0, latch[0] & 0x1F);
    MapPRG(16, 1, -1);
    MapCHR(8, 0, latch[0] >> 5 & 3);
    if (oneScreen) OneScreen(latch[0] & 0x80);
}

QUILLMOTH_DISCRETE_FIELDS(Unrom512Flash, LatchField<0>(255, "the latch"),
                          MAPPER::RegIn<&Unrom512Flash::flash, &Sst39Flash::step>(1, 0, Sst39Flash::STEPS - 1,
                                                                                "the flash command step"),
                          MAPPER::RegIn<&Unrom512Flash::flash, &Sst39Flash::idMode>(2, 0, 1, "the flash ID mode"))

Unrom512Flash::Unrom512Flash(std::vector<uint8_t> image) : Unrom512(std::move(image), kNeeds, kUnrom512FlashFields) {
    flash.Attach(prg, prgSize);
}

// $8000-$BFFF writes go to the chip, $C000-$FFFF writes to the latch.
void Unrom512Flash::Latch(uint16_t address, uint8_t val) {
    if (address >= 0xC000) latch[0] = val;
    else if (InRom(address)) flash.Write(uint32_t(latch[0] & 0x1F) << 14 | (address & 0x3FFF), val);
}

uint8_t Unrom512Flash::read8(uint16_t address) {
    if (address >= 0x8000 && flash.IdMode()) return flash.IdByte(address);
    return Unrom512::read8(address);
}

std::unique_ptr<Mapper> MakeUnrom512(std::vector<uint8_t> image) {
    Cartridge::RomHeader header;
    std::string unused;
    Cartridge::ReadHeader(image, header, unused);
    return header.battery ? MakeBoard<Unrom512Flash>(std::move(image)) : MakeBoard<Unrom512>(std::move(image));
}

// ---- 34 BNROM and NINA-001 --------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(Bnrom, LatchField<0>(255, "the PRG bank"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(Bnrom, )

void Bnrom::Latch(uint16_t address, uint8_t val) {
    if (InRom(address)) latch[0] = val;
}

void Bnrom::Apply() {
    MapPRG(32, 0, latch[0]);
    MapCHR(8, 0, 0);
}

QUILLMOTH_DISCRETE_FIELDS(Nina001, LatchField<0>(1, "the PRG bank"), LatchField<1>(15, "the lower CHR bank"),
                          LatchField<2>(15, "the upper CHR bank"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(Nina001, hasPrgRam = true; latch[2] = 1)

void Nina001::Latch(uint16_t address, uint8_t val) {
    switch (address) {
        case 0x7FFD: latch[0] = val & 1; break;
        case 0x7FFE: latch[1] = val & 0x0F; break;
        case 0x7FFF: latch[2] = val & 0x0F; break;
    }
}

void Nina001::Apply() {
    MapPRG(32, 0, latch[0]);
    MapCHR(4, 0, latch[1]);
    MapCHR(4, 1, latch[2]);
}

std::unique_ptr<Mapper> MakeBnromOrNina001(std::vector<uint8_t> image) {
    Cartridge::RomHeader header;
    std::string unused;
    Cartridge::ReadHeader(image, header, unused);
    const bool nina = header.submapper == 1 || (header.submapper != 2 && header.chrRomSize > 8192);
    return nina ? MakeBoard<Nina001>(std::move(image)) : MakeBoard<Bnrom>(std::move(image));
}

// ---- 38 Bit Corp -------------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(BitCorpPci556, LatchField<0>(0x0F, "the latch"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(BitCorpPci556, )

void BitCorpPci556::Latch(uint16_t address, uint8_t val) {
    if (address >= 0x7000 && address < 0x8000) latch[0] = val & 0x0F;
}

void BitCorpPci556::Apply() {
    MapPRG(32, 0, latch[0] & 3);
    MapCHR(8, 0, latch[0] >> 2);
}

// ---- 71 Camerica -------------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(CamericaBf909x, LatchField<0>(15, "the PRG bank"), LatchField<1>(0x81, "the one-screen select"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(CamericaBf909x, )

// Fire Hawk's board (submapper 1) selects the page at $8000-$9FFF; an iNES
// image gets it from its first write to $9000-$9FFF, where the game writes
// it, as players expect; the other games never write there.
void CamericaBf909x::Latch(uint16_t address, uint8_t val) {
    if (address >= 0xC000) {
        latch[0] = val & 0x0F;
    } else if (address >= (header.submapper == 1 ? 0x8000 : 0x9000) && address < 0xA000) {
        latch[1] = uint8_t(0x80 | (val >> 4 & 1));
    }
}

void CamericaBf909x::Apply() {
    MapPRG(16, 0, latch[0]);
    MapPRG(16, 1, -1);
    MapCHR(8, 0, 0);
    if (latch[1] & 0x80) OneScreen(latch[1] & 1);
}

// ---- 78 Irem / Jaleco ------------------------------------------------------------------

// Holy Diver's wiring: submapper 3, or for iNES images the four-screen bit
// that its images carry as the mark (the board itself has no extra memory).
QUILLMOTH_DISCRETE_FIELDS(Irem74hc161, LatchField<0>(255, "the latch"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(Irem74hc161, latch[1] = header.submapper == 3 || (header.submapper == 0 && header.fourScreen);
                               PPU::DisableCIRAM(false))
// regs 1 (the wiring) comes from the header and is not saved.

void Irem74hc161::Latch(uint16_t address, uint8_t val) {
    if (InRom(address)) latch[0] = val;
}

void Irem74hc161::Apply() {
    MapPRG(16, 0, latch[0] & 7);
    MapPRG(16, 1, -1);
    MapCHR(8, 0, latch[0] >> 4);
    const bool bit3 = latch[0] & 8;
    if (latch[1]) {
        PPU::SetMirrorMode(bit3 ? PPU::VERTICAL : PPU::HORIZONTAL);
    } else {
        OneScreen(bit3);
    }
}

// ---- 79 / 146 NINA-03/06 ---------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(Nina03, LatchField<0>(0x0F, "the latch"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(Nina03, )

// The latch answers at $4100-$5FFF where address line 8 is high.
void Nina03::Latch(uint16_t address, uint8_t val) {
    if ((address & 0xE100) == 0x4100) latch[0] = val & 0x0F;
}

void Nina03::Apply() {
    MapPRG(32, 0, latch[0] >> 3);
    MapCHR(8, 0, latch[0] & 7);
}

// ---- 87 -------------------------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(JalecoJf05, LatchField<0>(3, "the CHR bank"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(JalecoJf05, )

void JalecoJf05::Latch(uint16_t address, uint8_t val) {
    if (InWorkArea(address)) latch[0] = uint8_t((val & 1) << 1 | (val >> 1 & 1));
}

void JalecoJf05::Apply() {
    MapPRG(32, 0, 0);
    MapCHR(8, 0, latch[0]);
}

// ---- 94 UN1ROM --------------------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(Un1rom, LatchField<0>(7, "the PRG bank"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(Un1rom, )

void Un1rom::Latch(uint16_t address, uint8_t val) {
    if (InRom(address)) latch[0] = val >> 2 & 7;
}

void Un1rom::Apply() {
    MapPRG(16, 0, latch[0]);
    MapPRG(16, 1, -1);
    MapCHR(8, 0, 0);
}

// ---- 97 TAM-S1 ------------------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(IremTamS1, LatchField<0>(255, "the latch"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(IremTamS1, )

void IremTamS1::Latch(uint16_t address, uint8_t val) {
    if (address >= 0x8000 && address < 0xC000) latch[0] = val;
}

void IremTamS1::Apply() {
    MapPRG(16, 0, -1);
    MapPRG(16, 1, latch[0] & 0x1F);
    MapCHR(8, 0, 0);
    // The TAM-S1's own order (latch bits 6-7).
    static constexpr PPU::Mirroring kTamS1Mirroring[4] = {PPU::SINGLE_LOWER, PPU::HORIZONTAL, PPU::VERTICAL,
                                                          PPU::SINGLE_UPPER};
    PPU::SetMirrorMode(kTamS1Mirroring[latch[0] >> 6]);
}

// ---- 140 Jaleco JF-11/14 -----------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(JalecoJf11, LatchField<0>(0x3F, "the latch"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(JalecoJf11, )

void JalecoJf11::Latch(uint16_t address, uint8_t val) {
    if (InWorkArea(address)) latch[0] = val & 0x3F;
}

void JalecoJf11::Apply() {
    MapPRG(32, 0, latch[0] >> 4);
    MapCHR(8, 0, latch[0] & 0x0F);
}

// ---- 152 --------------------------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(Bandai74161OneScreen, LatchField<0>(255, "the latch"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(Bandai74161OneScreen, )

void Bandai74161OneScreen::Latch(uint16_t address, uint8_t val) {
    if (InRom(address)) latch[0] = val;
}

void Bandai74161OneScreen::Apply() {
    MapPRG(16, 0, latch[0] >> 4 & 7);
    MapPRG(16, 1, -1);
    MapCHR(8, 0, latch[0] & 0x0F);
    OneScreen(latch[0] & 0x80);
}

// ---- 180 UNROM with the AND gate ------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(Unrom74hc08, LatchField<0>(15, "the PRG bank"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(Unrom74hc08, )

void Unrom74hc08::Latch(uint16_t address, uint8_t val) {
    if (InRom(address)) latch[0] = val & 0x0F;
}

void Unrom74hc08::Apply() {
    MapPRG(16, 0, 0);
    MapPRG(16, 1, latch[0]);
    MapCHR(8, 0, 0);
}

// ---- 184 Sunsoft-1 ---------------------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(Sunsoft1, LatchField<0>(0x77, "the latch"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(Sunsoft1, )

void Sunsoft1::Latch(uint16_t address, uint8_t val) {
    if (InWorkArea(address)) latch[0] = val & 0x77;
}

void Sunsoft1::Apply() {
    MapPRG(32, 0, 0);
    MapCHR(4, 0, latch[0] & 7);
    MapCHR(4, 1, latch[0] >> 4);
}

// ---- 185 CNROM with CHR protection ------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(CnromProtected, LatchField<0>(255, "the latch"), LatchField<1>(1, "the CHR enable"))

CnromProtected::CnromProtected(std::vector<uint8_t> image) : DiscreteBoard(std::move(image), kNeeds, kCnromProtectedFields) {
    latch[1] = 1;  // the pattern tables read before the first write
    Apply();
}

// Submappers 4-7 enable CHR for the value 0-3 in the low two bits; an iNES
// image gets the rule that fits every known game: enabled unless the low
// nibble is 0 or the value is $13.
void CnromProtected::Latch(uint16_t address, uint8_t val) {
    if (!InRom(address)) return;
    latch[0] = val;
    if (header.submapper >= 4) {
        latch[1] = (val & 3) == header.submapper - 4;
    } else {
        latch[1] = (val & 0x0F) != 0 && val != 0x13;
    }
}

void CnromProtected::Apply() {
    MapPRG(32, 0, 0);
    MapCHR(8, 0, 0);
}

// ---- 232 Camerica Quattro ----------------------------------------------------------------------

QUILLMOTH_DISCRETE_FIELDS(CamericaBf9096, LatchField<0>(3, "the outer block"), LatchField<1>(3, "the inner bank"))
QUILLMOTH_DISCRETE_CONSTRUCTOR(CamericaBf9096, )

// The Aladdin Deck Enhancer's wiring (submapper 1) has the two outer bits swapped.
void CamericaBf9096::Latch(uint16_t address, uint8_t val) {
    if (address >= 0x8000 && address < 0xC000) {
        latch[0] = header.submapper == 1 ? uint8_t((val >> 4 & 1) | (val >> 2 & 2)) : uint8_t(val >> 3 & 3);
    } else if (address >= 0xC000) {
        latch[1] = val & 3;
    }
}

void CamericaBf9096::Apply() {
    MapPRG(16, 0, latch[0] * 4 + latch[1]);
    MapPRG(16, 1, latch[0] * 4 + 3);
    MapCHR(8, 0, 0);
}
