// Jaleco's ASIC board (its discrete boards 87, 140 are in boards/discrete.h):
//    18  Jaleco SS 88006 (Magic John, Pizza Pop!, Ninja Jajamaru Ginga
//        Daisakusen): three 8 KB PRG banks and eight 1 KB CHR banks written
//        a nibble at a time, PRG RAM with its enable and write enable, four
//        mirroring modes, and a counter of CPU cycles whose lowest 4, 8, 12
//        or 16 bits count down and interrupt when they pass zero
//
// Save layout: `regs` 0-2 the PRG banks, 3-10 the CHR banks, 11 the RAM
// control ($9002, bits 0-1), 12 the mirroring (0 horizontal, 1 vertical,
// 2-3 one screen), 13 the counter control ($F001, bits 0-3), 14-15 the
// reload value and 16-17 the counter (uint16).
#pragma once

#include "core/cart/board.h"

// Board 18.
class JalecoSs88006 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit JalecoSs88006(std::vector<uint8_t> image);
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    void SignalCPU() override {
        if (control & 1) Count();
    }
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t prgBank[3] = {};
    uint8_t chrBank[8] = {};
    uint8_t ramControl = 0;  // bit 0 RAM answers, bit 1 RAM takes writes
    uint8_t mirroring = 0;
    uint8_t control = 0;     // bit 0 counting, bits 1-3 the counter's width
    uint16_t reload = 0;
    uint16_t counter = 0;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
    void Count();
};
