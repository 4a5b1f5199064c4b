// Sunsoft's ASIC boards (board 69, the FME-7, is in mapper25_69):
//    67  Sunsoft-3 (Fantasy Zone II J, Mito Koumon II): 16 KB PRG, four 2 KB
//        CHR banks, mirroring, and a 16-bit CPU-cycle down-counter
//    68  Sunsoft-4 (After Burner, Maharaja, Nantettatte!! Baseball): 16 KB PRG,
//        four 2 KB CHR banks, and nametables that can come from CHR ROM
//
// Save layouts. Board 67: `regs` 0 the PRG bank, 1-4 the CHR banks, 5 the
// mirroring (0-3), 6 IRQ enabled, 7 the write toggle of the counter, 8-9
// the counter (uint16). Board 68: `regs` 0 the PRG bank (bit 4: PRG RAM
// enabled), 1-4 the CHR banks, 5-6 the nametable ROM banks (0-$7F), 7 the
// $E000 control (bits 0-1 mirroring, bit 4 nametables from CHR ROM).
#pragma once

#include "mapper.h"

class Mapper67 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit Mapper67(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    // Counts down while enabled; passing zero raises the line and stops it.
    void SignalCPU() override;
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t prgBank = 0;
    uint8_t chrBank[4] = {};
    uint8_t mirroring = 0;
    bool irqEnabled = false;
    bool secondWrite = false;  // the next $C800 write is the low byte
    uint16_t irqCounter = 0;

private:
    void SetBanks();
};

class Mapper68 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Mapper68(std::vector<uint8_t> image);
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    // Reached only while the nametables come from CHR ROM, which ignores writes.
    uint8_t ReadExtraRAM(uint16_t address) override;
    uint8_t WriteExtraRAM(uint16_t, uint8_t val) override { return val; }
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t prgBank = 0;
    uint8_t chrBank[4] = {};
    uint8_t ntBank[2] = {};
    uint8_t control = 0;

private:
    void SetBanks();
    bool RamEnabled() const { return prgBank & 0x10; }
};
