// Boards 25 (Konami VRC4 with the VRC4b/VRC4d wiring, and the VRC2c) and 69
// (Sunsoft FME-7, and the Sunsoft 5A/5B without the 5B's sound): 1 KB CHR
// and 8 KB PRG banking with an interrupt counter clocked by the CPU.
#pragma once

#include "mapper.h"
#include "mapper_vrc.h"

// Board 25: CHR bank numbers written in 4-bit halves, two PRG banks with a
// swap mode, four mirroring modes, PRG RAM, and an up-counter that runs once
// per scanline (through a 341-dot prescaler) or once per CPU cycle.
//
// Deliberate: the counter fires when it counts up to 222 and is then
// reloaded, where the hardware's 8-bit counter fires on its overflow from
// $FF; a game thus sees its interrupt 34 clocks earlier than on the hardware
// (256 - latch clocks after a reload there). Save states and our board_vrc4.s
// fixture rely on it; boards 21, 22 and 23 use the hardware's counter.
class Mapper25 : public Mapper {
public:
    // The counter needs CPU cycles only.
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit Mapper25(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    void SignalCPU() override { irq.Clock(); }
    MAPPER::SaveData GrabSaveData() override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;

    enum Regs {
        REG_PRG_BANK0 = 0,
        REG_PRG_BANK1 = 1,
        REG_PRG_SWAP = 2,
        REG_MIRRORING = 3,
        REG_IRQ_LATCH = 4,
        REG_IRQ_ENABLE_AFTER_ACK = 5,
        REG_IRQ_ENABLED = 6,
        REG_IRQ_CYCLE_MODE = 7,
        REG_IRQ_PRESCALER = 8,  // int16
        REG_IRQ_COUNTER = 10,   // int16
        REG_CHR_BANKS = 12,     // eight uint16
    };

    uint8_t prgBank0 = 0;
    uint8_t prgBank1 = 0;
    bool prgSwap = false;
    uint8_t mirroring = 0;  // 0 vertical, 1 horizontal, 2 single lower, 3 single upper
    uint16_t chrBank[8] = {};
    VrcIrqCounter irq{222};

    void UpdateCHRSelect(uint8_t val, bool writeToHigh, uint8_t slot);

private:
    void SetBanks();
};

// Board 69: a command register and a parameter register reaching sixteen
// internal registers, PRG RAM or ROM at $6000, and a 16-bit down-counter
// decremented every CPU cycle.
class Mapper69 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit Mapper69(std::vector<uint8_t> image);
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    void SignalCPU() override;
    MAPPER::SaveData GrabSaveData() override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;

    enum Regs {
        REG_CHR = 0,  // eight bytes
        REG_PRG = 8,  // four bytes
        REG_COMMAND = 12,
        REG_PARAMETER = 13,
        REG_MIRRORING = 14,
        REG_IRQ_ENABLED = 15,
        REG_COUNTER_ENABLED = 16,
        REG_IRQ_COUNTER = 17,  // int32
    };

    uint8_t command = 0;
    uint8_t parameter = 0;
    uint8_t prgRegs[4] = {};  // [0] the $6000 window (bit 7: RAM), [1]-[3] $8000, $A000, $C000
    uint8_t chrRegs[8] = {};
    uint8_t mirroring = 0;
    bool irqEnabled = false;
    bool counterEnabled = false;
    int32_t irqCounter = 0;

private:
    void SetBanks();
    void Command();
};
