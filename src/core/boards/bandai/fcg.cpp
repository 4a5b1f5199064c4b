// Bandai's FCG boards 16 (FCG-1/2, LZ93D50 with a 24C02) and 159 (LZ93D50
// with an X24C01).
#include "core/boards/bandai/fcg.h"

#include <algorithm>
#include <cstring>

#include "core/cpu/signals.h"
#include "core/cart/mirroring.h"

namespace {
using Fcg = BandaiFcgBoard;
template <int I>
constexpr MAPPER::Field<Fcg> ChrFcg() {
    return MAPPER::Reg<&Fcg::chrBank, I>(uint8_t(I), 0, 255, "a CHR bank");
}
constexpr MAPPER::Field<Fcg> kFieldsFcg[] = {
    ChrFcg<0>(), ChrFcg<1>(), ChrFcg<2>(), ChrFcg<3>(), ChrFcg<4>(), ChrFcg<5>(), ChrFcg<6>(), ChrFcg<7>(),
    MAPPER::Reg<&Fcg::prgBank>(8, 0, 15, "the PRG bank"),
    MAPPER::Reg<&Fcg::mirroring>(9, 0, 3, "the mirroring"),
    MAPPER::Reg<&Fcg::counting>(10, 0, 1, "the counting flag"),
    MAPPER::Reg<&Fcg::latch>(11, 0, 0xFFFF, "the latch"),
    MAPPER::Reg<&Fcg::counter>(13, 0, 0xFFFF, "the counter"),
    MAPPER::Reg<&Fcg::eepromControl>(15, 0, 0xE0, "the EEPROM control"),
};
constexpr int kEepromState = 16;
}  // namespace

BandaiFcgBoard::BandaiFcgBoard(std::vector<uint8_t> image, SerialEeprom::Kind kind)
    : Mapper(std::move(image), kNeeds, kFieldsFcg), eeprom(kind) {
    SetBanks();
}

BandaiFcg::BandaiFcg(std::vector<uint8_t> image) : BandaiFcgBoard(std::move(image), SerialEeprom::C24C02) {
    fcgRegisters = header.submapper != 5;
    lzRegisters = header.submapper != 4;
    hasEeprom = lzRegisters;
}

BandaiFcgX24c01::BandaiFcgX24c01(std::vector<uint8_t> image) : BandaiFcgBoard(std::move(image), SerialEeprom::X24C01) {
    lzRegisters = true;
    hasEeprom = true;
}

void BandaiFcgBoard::SetBanks() {
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrBank[i]);
    MapPRG(16, 0, prgBank);
    MapPRG(16, 1, -1);
    PPU::SetMirrorMode(PPU::kMirrorModes[mirroring & 3]);
}

void BandaiFcgBoard::Reached() { CPU::Set_IRQ(); }

// The LZ93D50 boards read the EEPROM's data line in bit 4 anywhere in
// $6000-$7FFF; with the program's own SDA low the line reads low.
uint8_t BandaiFcgBoard::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address < 0x6000 || !hasEeprom) return 0;
    const bool programLow = !(eepromControl & 0x80) && !(eepromControl & 0x40);
    return eeprom.Output() && !programLow ? 0x10 : 0x00;
}

uint8_t BandaiFcgBoard::write8(uint16_t address, uint8_t val) {
    if (address >= 0x8000 ? lzRegisters : address >= 0x6000 && fcgRegisters) {
        Register(address & 0x0F, val, address >= 0x8000);
    }
    return val;
}

void BandaiFcgBoard::Register(uint8_t reg, uint8_t val, bool lz) {
    switch (reg) {
        case 0x8: prgBank = val & 0x0F; break;
        case 0x9: mirroring = val & 3; break;
        case 0xA:
            counting = val & 1;
            if (lz) counter = latch;  // the LZ93D50 starts from its latch
            CPU::Clear_IRQ();
            break;
        case 0xB:
        case 0xC: {
            // The FCG-1/2 takes the count itself, the LZ93D50 its latch.
            uint16_t& target = lz ? latch : counter;
            const int shift = reg == 0xB ? 0 : 8;
            target = uint16_t((target & ~(0xFF << shift)) | val << shift);
            break;
        }
        case 0xD:
            if (lz && hasEeprom) {
                eepromControl = val & 0xE0;
                // With bit 7 set the program lets go of SDA to read the chip.
                eeprom.Lines(val & 0x20, (val & 0x80) || (val & 0x40));
            }
            break;
        default:
            if (reg < 8) chrBank[reg] = val;
            break;
    }
    SetBanks();
}

void BandaiFcgBoard::AfterGrab(MAPPER::SaveData& data) const {
    eeprom.Save(data.regs + kEepromState);
    std::memset(data.extraRam, 0, sizeof data.extraRam);
    std::memcpy(data.extraRam, eeprom.memory, eeprom.Size());
}

bool BandaiFcgBoard::CheckExtra(const MAPPER::SaveData& data, std::string& reason) const {
    return eeprom.Check(data.regs + kEepromState, reason);
}

void BandaiFcgBoard::AfterLoad(const MAPPER::SaveData& data) {
    eeprom.Restore(data.regs + kEepromState);
    std::memcpy(eeprom.memory, data.extraRam, eeprom.Size());
    SetBanks();
}
