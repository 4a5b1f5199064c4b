// Jaleco's SS88006 board:
//    18  (Ninja Jajamaru: Ginga Daisakusen, Pizza Pop!, Magic John): three 8 KB
//        PRG banks and eight 1 KB CHR banks written in nibbles, mirroring, PRG
//        RAM, and a CPU-cycle down-counter of 4, 8, 12 or 16 bits
//
// Deliberate: the ADPCM sound chip some of its games carry is not emulated
// ($F003 is ignored), nor is the RAM write protection of $9002.
//
// Save layout: `regs` 0-2 the PRG banks (0-$3F), 3-10 the CHR banks, 11 the
// mirroring (0-3), 12-13 the reload value (uint16), 14-15 the counter
// (uint16), 16 IRQ enabled, 17 the counter width (0 16 bits, 1 12, 2 8, 3 4).
#pragma once

#include "mapper.h"

class Mapper18 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit Mapper18(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    // Counts down the low 4, 8, 12 or 16 bits; passing zero in them raises
    // the line (the bits above stay as they are).
    void SignalCPU() override;
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t prgBank[3] = {};
    uint8_t chrBank[8] = {};
    uint8_t mirroring = 0;  // 0 horizontal, 1 vertical, 2 single lower, 3 single upper
    uint16_t irqReload = 0;
    uint16_t irqCounter = 0;
    bool irqEnabled = false;
    uint8_t irqWidth = 0;

private:
    void SetBanks();
    static void SetNibble(uint8_t& reg, bool high, uint8_t val) {
        reg = high ? uint8_t((reg & 0x0F) | (val & 0x0F) << 4) : uint8_t((reg & 0xF0) | (val & 0x0F));
    }
};
