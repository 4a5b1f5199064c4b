// Sunsoft's boards 67 and 68 (their FME-7, board 69, is in fme7.h):
//    67  Sunsoft-3 (Fantasy Zone II, Mito Koumon II): four 2 KB CHR banks, a
//        16 KB PRG bank, four mirroring modes, and a 16-bit counter of CPU
//        cycles that interrupts when it passes zero
//    68  Sunsoft-4 (After Burner, Maharaja): four 2 KB CHR banks, a 16 KB PRG
//        bank, PRG RAM with its enable, and nametables from CHR ROM
//
// Deliberate: board 68's licensing chip (Nantettatte!! Baseball's option ROM
// timer) is not built; the game's option cartridge is not in its image.
// Nametable writes while CHR ROM stands in for the nametables still reach
// the console's own nametable RAM underneath (as with the other boards that
// take over the nametables here): a game that writes ROM nametables and then
// switches back would find its bytes there.
//
// Save layouts. Board 67: `regs` 0-3 the CHR banks, 4 the PRG bank, 5 the
// mirroring (0-3), 6 counting (0/1), 7 the write toggle of $C800 (0 high
// byte next, 1 low byte next), 8-9 the counter (uint16). Board 68: `regs`
// 0-3 the CHR banks, 4-5 the nametable registers, 6 the mirroring byte (bits
// 0-1 the mode, bit 4 nametables from CHR ROM), 7 the PRG byte (bits 0-3 the
// bank, bit 4 the RAM enable).
#pragma once

#include "core/cart/board.h"

// Board 67.
class Sunsoft3 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit Sunsoft3(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    void SignalCPU() override {
        if (!counting) return;
        if (counter-- == 0) Passed();
    }

    uint8_t chrBank[4] = {};
    uint8_t prgBank = 0;
    uint8_t mirroring = 0;
    bool counting = false;
    bool lowByteNext = false;
    uint16_t counter = 0;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
    void Passed();  // the count went from 0 to $FFFF
};

// Board 68.
class Sunsoft4 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Sunsoft4(std::vector<uint8_t> image);
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t ReadExtraRAM(uint16_t address) override;
    uint8_t WriteExtraRAM(uint16_t, uint8_t val) override { return val; }  // ROM
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t chrBank[4] = {};
    uint8_t nametableBank[2] = {};
    uint8_t mirroring = 0;
    uint8_t prgReg = 0;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
    bool RamEnabled() const { return prgReg & 0x10; }
};
