// Bandai's FCG boards:
//    16  FCG-1 / FCG-2 (submapper 4: registers at $6000-$7FFF, the counter
//        written directly) and LZ93D50 (submapper 5: registers at
//        $8000-$FFFF, the counter loaded from a latch, a 24C02 EEPROM read
//        at $6000-$7FFF); an iNES image (submapper 0) answers in both
//        ranges, each as its chip does, with the EEPROM
//   159  LZ93D50 with the 128-byte X24C01 EEPROM
// Both: eight 1 KB CHR banks, a 16 KB PRG bank, four mirroring modes, and
// a 16-bit counter of CPU cycles.
//
// Deliberate: the counter raises the line in the cycle it passes from zero
// to $FFFF, and counts on; the public descriptions leave the exact moment
// open (a game sees at most a cycle's difference), and this is the moment
// the reference core gives our chip_16.s fixture. The
// EEPROM is the battery-backed memory (the battery file holds its 256 or
// 128 bytes) whenever the header has the battery bit.
//
// Save layout: `regs` 0-7 the CHR banks, 8 the PRG bank (0-15), 9 the
// mirroring (0 vertical, 1 horizontal, 2-3 one screen), 10 counting (0/1),
// 11-12 the latch, 13-14 the counter (uint16), 15 the EEPROM control byte
// ($800D bits 5-7), 16-23 the EEPROM's transfer state (mode, next mode,
// shift register, bit count, address, acknowledge phase, lines); the
// EEPROM's bytes are the first 256 (or 128) of `extraRam`.
#pragma once

#include "core/cart/board.h"
#include "core/chips/serial_eeprom.h"

class BandaiFcgBoard : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    void SignalCPU() override {
        if (counting && counter-- == 0) Reached();
    }
    std::span<uint8_t> BatteryRam() override { return hasEeprom ? eeprom.Memory() : std::span<uint8_t>(); }

    uint8_t chrBank[8] = {};
    uint8_t prgBank = 0;
    uint8_t mirroring = 0;
    bool counting = false;
    uint16_t latch = 0;
    uint16_t counter = 0;
    uint8_t eepromControl = 0;  // bit 5 SCL, bit 6 SDA, bit 7 the program reads SDA
    SerialEeprom eeprom;

protected:
    BandaiFcgBoard(std::vector<uint8_t> image, SerialEeprom::Kind kind);
    bool fcgRegisters = false;  // $6000-$7FFF: FCG-1/2
    bool lzRegisters = false;   // $8000-$FFFF: LZ93D50
    bool hasEeprom = false;

private:
    // The EEPROM's transfer state follows the fields in `regs`, its bytes are in extraRam.
    void AfterGrab(MAPPER::SaveData& data) const override;
    bool CheckExtra(const MAPPER::SaveData& data, std::string& reason) const override;
    void AfterLoad(const MAPPER::SaveData& data) override;
    void Register(uint8_t reg, uint8_t val, bool lz);
    void SetBanks();
    void Reached();
};

// Board 16.
class BandaiFcg : public BandaiFcgBoard {
public:
    explicit BandaiFcg(std::vector<uint8_t> image);
};

// Board 159.
class BandaiFcgX24c01 : public BandaiFcgBoard {
public:
    explicit BandaiFcgX24c01(std::vector<uint8_t> image);
};
