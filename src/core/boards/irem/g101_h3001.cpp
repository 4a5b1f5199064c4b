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
constexpr MAPPER::Field<Mapper32> kFields32[] = {
    MAPPER::Reg<&Mapper32::prgBank, 0>(0, 0, 0x1F, "a PRG bank"),
    MAPPER::Reg<&Mapper32::prgBank, 1>(1, 0, 0x1F, "a PRG bank"),
    MAPPER::Reg<&Mapper32::prgSwap>(2, 0, 1, "the PRG swap mode"),
    MAPPER::Reg<&Mapper32::horizontal>(3, 0, 1, "the mirroring"),
    ChrField<Mapper32, 0>(4), ChrField<Mapper32, 1>(4), ChrField<Mapper32, 2>(4), ChrField<Mapper32, 3>(4),
    ChrField<Mapper32, 4>(4), ChrField<Mapper32, 5>(4), ChrField<Mapper32, 6>(4), ChrField<Mapper32, 7>(4),
};
}  // namespace

Mapper32::Mapper32(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kFields32) {
    horizontal = !headerVertical();
    SetBanks();
}

void Mapper32::SetBanks() {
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

uint8_t Mapper32::write8(uint16_t address, uint8_t val) {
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
constexpr MAPPER::Field<Mapper65> kFields65[] = {
    MAPPER::Reg<&Mapper65::prgBank, 0>(0, 0, 255, "a PRG bank"),
    MAPPER::Reg<&Mapper65::prgBank, 1>(1, 0, 255, "a PRG bank"),
    MAPPER::Reg<&Mapper65::prgSwap>(2, 0, 1, "the PRG layout"),
    MAPPER::Reg<&Mapper65::mirroring>(3, 0, 3, "the mirroring"),
    ChrField<Mapper65, 0>(4), ChrField<Mapper65, 1>(4), ChrField<Mapper65, 2>(4), ChrField<Mapper65, 3>(4),
    ChrField<Mapper65, 4>(4), ChrField<Mapper65, 5>(4), ChrField<Mapper65, 6>(4), ChrField<Mapper65, 7>(4),
    MAPPER::Reg<&Mapper65::irqEnabled>(12, 0, 1, "the IRQ enable"),
    MAPPER::Reg<&Mapper65::irqReload>(13, 0, 0xFFFF, "the IRQ reload value"),
    MAPPER::Reg<&Mapper65::irqCounter>(15, 0, 0xFFFF, "the IRQ counter"),
};
}  // namespace

Mapper65::Mapper65(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kFields65) {
    mirroring = headerVertical() ? 0 : 2;
    SetBanks();
}

void Mapper65::SetBanks() {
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

uint8_t Mapper65::write8(uint16_t address, uint8_t val) {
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

void Mapper65::SignalCPU() {
    if (!irqEnabled || irqCounter == 0) return;
    if (--irqCounter == 0) CPU::Set_IRQ();
}

