// Boards 9 (Nintendo MMC2, PxROM: PNROM, PEEOROM) and 10 (Nintendo MMC4,
// FxROM: FJROM, FKROM): each 4 KB half of the pattern space has two bank
// registers, and a latch per half picks one of them. The latch flips when the
// PPU reads the pattern bytes of tile $FD or $FE in that half.
#pragma once

#include "core/cart/board.h"

// What boards 9 and 10 share: the CHR latches, the register decoding and the
// snapshot bytes. The two differ in PRG banking, PRG RAM and mirroring at start.
class LatchMapper : public Mapper {
public:
    // The latches follow the pattern reads themselves: no timing hooks.
    static constexpr BoardNeeds kNeeds{BoardNeeds::NO_CYCLE_HOOK, false, true, false};
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_read8(uint16_t address) override {
        // Every latch address has bits 4-11 at $FD or $FE, so one compare
        // keeps the common read cheap.
        if ((address & 0x0FE0) == 0x0FC0 || (address & 0x0FE0) == 0x0FE0) Latch(address);
        return chr[chrMap[(address >> 10) & 7] + (address & 0x3FF)];
    }
    std::span<uint8_t> BatteryRam() override { return hasPrgRam ? std::span<uint8_t>(prgRam) : std::span<uint8_t>(); }

    enum Regs {
        REG_PRG_BANK = 0,
        REG_CHR_BANK0 = 1,
        REG_CHR_BANK1 = 2,
        REG_CHR_BANKS0 = 3,  // [0] the $FD bank, [1] the $FE bank
        REG_CHR_BANKS1 = 5,
        REG_LATCH0 = 7,
        REG_LATCH1 = 8,
        REG_HORIZONTAL = 9,
    };

    uint8_t prgBank = 0;
    uint8_t chrBank0 = 0;  // the bank shown at $0000: chrBanks0[latch0 == $FE]
    uint8_t chrBank1 = 0;  // the bank shown at $1000: chrBanks1[latch1 == $FE]
    uint8_t chrBanks0[2] = {};
    uint8_t chrBanks1[2] = {};
    uint8_t latch0 = 0xFE;
    uint8_t latch1 = 0xFE;
    bool horizontalMirroring = true;

protected:
    LatchMapper(std::vector<uint8_t> image, bool hasPrgRam);
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
    virtual void SetPrgBanks() = 0;

private:
    void Latch(uint16_t address);
    bool hasPrgRam;
};

// Board 9: one switchable 8 KB bank at $8000 and three fixed ones; no PRG RAM.
class Mapper9 : public LatchMapper {
public:
    explicit Mapper9(std::vector<uint8_t> image);

private:
    void SetPrgBanks() override;
};

// Board 10: a switchable 16 KB bank at $8000, the last one at $C000, PRG RAM.
class Mapper10 : public LatchMapper {
public:
    explicit Mapper10(std::vector<uint8_t> image);

private:
    void SetPrgBanks() override;
};
