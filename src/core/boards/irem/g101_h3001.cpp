// Irem boards 32 (G-101) and 65 (H3001).
#include "core/boards/irem/g101_h3001.h"

#include "core/cpu/signals.h"
#include "core/cart/mirroring.h"

namespace {
template <class Board, int I>
constexpr MAPPER::Field<Board> ChrField(int offset) {
    return MAPPER::Reg<&Board::chrBank, I>(uint8_t(offset + I), 0, 255, "a CHR bank");
}
}  // namespace

// ---- 32: G-101 ----------------------------------------------------------------------

namespace {
constexpr MAPPER::Field<IremG101> kG101Fields[] = {
    MAPPER::Reg<&IremG101::prgBank, 0>(0, 0, 0x1F, "a PRG bank"),
    MAPPER::Reg<&IremG101::prgBank, 1>(1, 0, 0x1F, "a PRG bank"),
    MAPPER::Reg<&IremG101::prgSwap>(2, 0, 1, "the PRG swap mode"),
    MAPPER::Reg<&IremG101::horizontal>(3, 0, 1, "the mirroring"),
    ChrField<IremG101, 0>(4), ChrField<IremG101, 1>(4), ChrField<IremG101, 2>(4), ChrField<IremG101, 3>(4),
    ChrField<IremG101, 4>(4), ChrField<IremG101, 5>(4), ChrField<IremG101, 6>(4), ChrField<IremG101, 7>(4),
};
}  // namespace

IremG101::IremG101(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kG101Fields) {
    horizontal = !headerVertical();
    SetBanks();
}

void IremG101::SetBanks() {
    MapPRG(8, prgSwap ? 2 : 0, prgBank[0]);
    MapPRG(8, prgSwap ? 0 : 2, -2);
    MapPRG(8, 1, prgBank[1]);
    MapPRG(8, 3, -1);
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrBank[i]);
    if (header.submapper == 1) {
        PPU::SetMirrorMode(PPU::SINGLE_LOWER);  // Major League's board
    } else {
        PPU::SetMirrorMode(horizontal ? PPU::HORIZONTAL : PPU::VERTICAL);
    }
}

uint8_t IremG101::write8(uint16_t address, uint8_t val) {
    switch (address & 0xF000) {
        case 0x8000: prgBank[0] = val & 0x1F; break;
        case 0x9000:
            horizontal = val & 1;
            prgSwap = header.submapper != 1 && (val & 2);
            break;
        case 0xA000: prgBank[1] = val & 0x1F; break;
        case 0xB000: chrBank[address & 7] = val; break;
    }
    SetBanks();
    return val;
}

// ---- 65: H3001 ----------------------------------------------------------------------

namespace {
constexpr MAPPER::Field<IremH3001> kH3001Fields[] = {
    MAPPER::Reg<&IremH3001::prgBank, 0>(0, 0, 255, "a PRG bank"),
    MAPPER::Reg<&IremH3001::prgBank, 1>(1, 0, 255, "a PRG bank"),
    MAPPER::Reg<&IremH3001::prgSwap>(2, 0, 1, "the PRG layout"),
    MAPPER::Reg<&IremH3001::mirroring>(3, 0, 3, "the mirroring"),
    ChrField<IremH3001, 0>(4), ChrField<IremH3001, 1>(4), ChrField<IremH3001, 2>(4), ChrField<IremH3001, 3>(4),
    ChrField<IremH3001, 4>(4), ChrField<IremH3001, 5>(4), ChrField<IremH3001, 6>(4), ChrField<IremH3001, 7>(4),
    MAPPER::Reg<&IremH3001::irqEnabled>(12, 0, 1, "the IRQ enable"),
    MAPPER::Reg<&IremH3001::irqReload>(13, 0, 0xFFFF, "the IRQ reload value"),
    MAPPER::Reg<&IremH3001::irqCounter>(15, 0, 0xFFFF, "the IRQ counter"),
};
}  // namespace

IremH3001::IremH3001(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kH3001Fields) {
    mirroring = headerVertical() ? 0 : 2;
    SetBanks();
}

void IremH3001::SetBanks() {
    MapPRG(8, prgSwap ? 2 : 0, prgBank[0]);
    MapPRG(8, prgSwap ? 0 : 2, -2);
    MapPRG(8, 1, prgBank[1]);
    MapPRG(8, 3, -1);
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrBank[i]);
    // The H3001's own order ($9001 bits 7-6): both odd values are one-screen.
    static constexpr int32_t kH3001Mirroring[4] = {PPU::VERTICAL, PPU::SINGLE_LOWER, PPU::HORIZONTAL,
                                                   PPU::SINGLE_LOWER};
    PPU::SetMirrorMode(kH3001Mirroring[mirroring & 3]);
}

uint8_t IremH3001::write8(uint16_t address, uint8_t val) {
    switch (address) {
        case 0x8000: prgBank[0] = val; break;
        case 0xA000: prgBank[1] = val; break;
        case 0x9000: prgSwap = val & 0x80; break;
        case 0x9001: mirroring = val >> 6; break;
        case 0x9003:
            CPU::Clear_IRQ();
            irqEnabled = val & 0x80;
            break;
        case 0x9004:
            CPU::Clear_IRQ();
            irqCounter = irqReload;
            break;
        case 0x9005: irqReload = uint16_t((irqReload & 0x00FF) | val << 8); break;
        case 0x9006: irqReload = uint16_t((irqReload & 0xFF00) | val); break;
        default:
            if (address >= 0xB000 && address <= 0xB007) chrBank[address & 7] = val;
            break;
    }
    SetBanks();
    return val;
}

void IremH3001::SignalCPU() {
    if (!irqEnabled || irqCounter == 0) return;
    if (--irqCounter == 0) CPU::Set_IRQ();
}

