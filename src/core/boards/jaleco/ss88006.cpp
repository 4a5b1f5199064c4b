// Jaleco's board 18 (SS 88006).
#include "core/boards/jaleco/ss88006.h"

#include "core/cpu/signals.h"
#include "core/cart/mirroring.h"

namespace {
void SetNibble(uint8_t& reg, bool high, uint8_t val) {
    reg = high ? uint8_t((reg & 0x0F) | (val & 0x0F) << 4) : uint8_t((reg & 0xF0) | (val & 0x0F));
}
}  // namespace

namespace {
template <int I>
constexpr MAPPER::Field<JalecoSs88006> PrgSs88006() {
    return MAPPER::Reg<&JalecoSs88006::prgBank, I>(uint8_t(I), 0, 0x3F, "a PRG bank");
}
template <int I>
constexpr MAPPER::Field<JalecoSs88006> ChrSs88006() {
    return MAPPER::Reg<&JalecoSs88006::chrBank, I>(uint8_t(3 + I), 0, 255, "a CHR bank");
}
constexpr MAPPER::Field<JalecoSs88006> kSs88006Fields[] = {
    PrgSs88006<0>(), PrgSs88006<1>(), PrgSs88006<2>(),
    ChrSs88006<0>(), ChrSs88006<1>(), ChrSs88006<2>(), ChrSs88006<3>(), ChrSs88006<4>(), ChrSs88006<5>(), ChrSs88006<6>(), ChrSs88006<7>(),
    MAPPER::Reg<&JalecoSs88006::ramControl>(11, 0, 3, "the RAM control"),
    MAPPER::Reg<&JalecoSs88006::mirroring>(12, 0, 3, "the mirroring"),
    MAPPER::Reg<&JalecoSs88006::control>(13, 0, 15, "the counter control"),
    MAPPER::Reg<&JalecoSs88006::reload>(14, 0, 0xFFFF, "the reload value"),
    MAPPER::Reg<&JalecoSs88006::counter>(16, 0, 0xFFFF, "the counter"),
};
}  // namespace

JalecoSs88006::JalecoSs88006(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kSs88006Fields) {
    SetBanks();
}

void JalecoSs88006::SetBanks() {
    for (int i = 0; i < 3; i++) MapPRG(8, i, prgBank[i]);
    MapPRG(8, 3, -1);
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrBank[i]);
    // The SS 88006's own order: horizontal first, then vertical.
    static constexpr int32_t kSs88006Mirroring[4] = {PPU::HORIZONTAL, PPU::VERTICAL, PPU::SINGLE_LOWER,
                                                     PPU::SINGLE_UPPER};
    PPU::SetMirrorMode(kSs88006Mirroring[mirroring & 3]);
}

// The bits below the width count down; the bits above it hold. Passing zero
// wraps the counting bits to all ones and raises the line.
void JalecoSs88006::Count() {
    const uint16_t mask = control & 8 ? 0x000F : control & 4 ? 0x00FF : control & 2 ? 0x0FFF : 0xFFFF;
    const uint16_t low = counter & mask;
    counter = uint16_t((counter & ~mask) | ((low - 1) & mask));
    if (low == 0) CPU::Set_IRQ();
}

uint8_t JalecoSs88006::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000 && (ramControl & 1)) return prgRam[address - 0x6000];
    return 0;
}

uint8_t JalecoSs88006::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000 && (ramControl & 3) == 3) prgRam[address - 0x6000] = val;
        return val;
    }
    // Address lines 12-14 and 0-1 pick the register; each bank number is
    // written in two halves, the low one at the even address.
    const uint16_t reg = address & 0xF003;
    const bool high = address & 1;
    if (reg < 0x9002) {
        SetNibble(prgBank[((reg >> 11) & 2) | ((reg >> 1) & 1)], high, val);
        prgBank[((reg >> 11) & 2) | ((reg >> 1) & 1)] &= 0x3F;
    } else if (reg < 0xA000) {
        if (reg == 0x9002) ramControl = val & 3;
    } else if (reg < 0xE000) {
        SetNibble(chrBank[((reg - 0xA000) >> 11) | ((reg >> 1) & 1)], high, val);
    } else if (reg < 0xF000) {
        const int shift = 4 * (reg & 3);
        reload = uint16_t((reload & ~(0xF << shift)) | (val & 0x0F) << shift);
    } else {
        switch (reg) {
            case 0xF000:
                counter = reload;
                CPU::Clear_IRQ();
                break;
            case 0xF001:
                control = val & 0x0F;
                CPU::Clear_IRQ();
                break;
            case 0xF002: mirroring = val & 3; break;
            default: break;  // $F003: the sound chip, not built
        }
    }
    SetBanks();
    return val;
}

