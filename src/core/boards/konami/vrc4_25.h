// Board 25: Konami VRC4 with the VRC4b/VRC4d wiring, and the VRC2c: 1 KB CHR
// and 8 KB PRG banking with an interrupt counter clocked by the CPU.
#pragma once

#include "core/cart/board.h"
#include "core/chips/vrc_irq_counter.h"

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
    void SignalCPU() override {
        if (irq.Step()) ClockedIRQ();
    }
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
    // One count of the interrupt counter; raises the line when it fires.
    void ClockedIRQ();

private:
    void SetBanks();
};
