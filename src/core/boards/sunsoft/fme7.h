// Board 69: Sunsoft FME-7, 5A and 5B: 1 KB CHR and 8 KB PRG banking with an
// interrupt counter clocked by the CPU, and the 5B's sound
// (apu/chips/sunsoft5b_sound.h) at $C000 and $E000. A board without the
// sound chip (FME-7, 5A) ignores those writes; the same board serves all
// three, so the chip is always there.
#pragma once

#include "core/apu/chips/sunsoft5b_sound.h"
#include "core/cart/board.h"

// Board 69: a command register and a parameter register reaching sixteen
// internal registers, PRG RAM or ROM at $6000, and a 16-bit down-counter
// decremented every CPU cycle.
class Mapper69 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit Mapper69(std::vector<uint8_t> image);
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    void SignalCPU() override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }
    APU::SoundChip* Sound() override { return &sound; }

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
    APU::Sunsoft5bSound sound;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
    void Command();
};
