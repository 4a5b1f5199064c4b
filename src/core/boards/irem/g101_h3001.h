// Irem's ASIC boards:
//    32  G-101 (Image Fight, Kaiketsu Yanchamaru 2, Major League with its
//        fixed one-screen wiring as submapper 1): two 8 KB PRG banks with a swap
//        mode, eight 1 KB CHR banks, mirroring control
//    65  H3001 (Daiku no Gen San 2, Spartan X 2): two switchable 8 KB PRG
//        banks, the first at $8000 or $C000 ($9000 bit 7) with the
//        second-to-last bank in the other place, eight 1 KB CHR banks,
//        mirroring in $9001 bits 7-6 (vertical, horizontal or one-screen), and
//        a 16-bit CPU-cycle down-counter. Registers as traced on the hardware:
//        $C000 is no register.
//
// Save layouts. Board 32: `regs` 0-1 the PRG banks (0-$1F), 2 the PRG swap
// mode, 3 horizontal mirroring, 4-11 the CHR banks. Board 65: `regs` 0-1
// the PRG banks, 2 the PRG layout ($9000 bit 7), 3 the mirroring ($9001 bits
// 7-6), 4-11 the CHR banks, 12 IRQ enabled, 13-14 the reload value (uint16),
// 15-16 the counter (uint16).
#pragma once

#include "core/cart/board.h"

// Board 32.
class IremG101 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit IremG101(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;

    uint8_t prgBank[2] = {0, 1};
    bool prgSwap = false;
    bool horizontal = false;
    uint8_t chrBank[8] = {};

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
};

// Board 65.
class IremH3001 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit IremH3001(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    // Counts down while enabled and stops at zero, raising the line there.
    void SignalCPU() override;

    uint8_t prgBank[2] = {0, 1};
    bool prgSwap = false;
    uint8_t mirroring = 0;  // 0 vertical, 2 horizontal, 1 and 3 one-screen
    uint8_t chrBank[8] = {};
    bool irqEnabled = false;
    uint16_t irqReload = 0;
    uint16_t irqCounter = 0;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
};
