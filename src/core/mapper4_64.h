// Boards 4 (Nintendo MMC3: TxROM, TSROM, TLROM, TKROM ..., and the MMC6 HKROM
// without its RAM protection) and 64 (Tengen RAMBO-1): a bank-select register
// naming one of several bank registers, a data port that loads it, and a
// counter of rendered lines that raises the interrupt line.
//
// Deliberate: both counters are clocked once per rendered line at dot 260
// (Cartridge::SignalScanline), not by the rises of PPU address line A12. That
// is where the hardware sees the rise when the background uses $0000 and the
// sprites $1000, as nearly every game arranges it; with the opposite
// arrangement the hardware counts at dot 324 instead, and 8x16 sprites from
// both halves can clock it more than once a line. Checked with our
// board_mmc3.s and board_rambo.s fixtures, whose interrupts land on the
// lines the hardware gives.
#pragma once

#include "mapper.h"

// Board 4: eight bank registers, 8 KB PRG and 1/2 KB CHR windows, PRG RAM,
// a scanline counter, and 4 KB of nametable memory for four-screen games.
class Mapper4 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::NO_CYCLE_HOOK, true, true, true};
    explicit Mapper4(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    void SignalScanline() override;
    uint8_t ReadExtraRAM(uint16_t address) override { return extraRam[address & 0x0FFF]; }
    uint8_t WriteExtraRAM(uint16_t address, uint8_t val) override { return extraRam[address & 0x0FFF] = val; }
    MAPPER::SaveData GrabSaveData() override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;

    // Register bytes in the snapshot's `regs`.
    enum Regs {
        REG_BANK_SELECT = 0,
        REG_BANKS = 1,  // R0-R7 at 1-8
        REG_HORIZONTAL = 9,
        REG_IRQ_LATCH = 10,
        REG_IRQ_COUNTER = 11,
        REG_IRQ_ENABLED = 13,
    };

    uint8_t bankSelect = 0;  // bits 0-2 register, bit 6 PRG mode, bit 7 CHR inversion
    uint8_t bankRegister[8] = {};
    bool horizontalMirroring = true;
    uint8_t irqLatch = 0;
    uint8_t irqCounter = 0;
    bool irqEnabled = false;
    uint8_t extraRam[4096] = {};

protected:
    void SetBanks();
    // The 1 KB CHR page a bank register value selects (boards 118 and 119
    // give some of its bits other work).
    virtual int ChrPage(uint8_t value) const { return value; }
};

// Board 64: the same scheme with a 1 KB CHR mode, a third PRG register and a
// counter that a write can force to reload.
//
// Deliberate: a mirroring write ($A000) takes effect with the next bank data
// write ($8001), not at once as on the hardware; the RAMBO-1's CPU-cycle
// counting mode ($C001 bit 0) is stored but the counter always counts lines,
// and the hardware's interrupt delay of a few cycles is not modelled. Games
// set mirroring and banks together, so this shows only in programs that
// write $A000 alone (our board_rambo.s fixture pins the behaviour).
class Mapper64 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::NO_CYCLE_HOOK, true, true, true};
    explicit Mapper64(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    void SignalScanline() override;
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;

    // Register bytes in the snapshot's `regs`. A record whose marker byte is
    // 0 carries no registers (the board keeps its own and re-applies them).
    enum Regs {
        REG_BANK_SELECT = 0,
        REG_BANK_DATA = 1,
        REG_HORIZONTAL = 2,
        REG_IRQ_LATCH = 3,
        REG_IRQ_MODE = 4,
        REG_IRQ_COUNTER = 5,
        REG_IRQ_ENABLED = 6,
        REG_IRQ_PENDING = 7,
        REG_IRQ_RELOAD = 8,
        REG_PRESENT = 9,
    };

    uint8_t bankSelect = 0;  // bits 0-3 register, bit 5 1 KB CHR, bit 6 PRG mode, bit 7 inversion
    uint8_t bankData = 0;
    bool horizontalMirroring = true;
    uint8_t irqLatch = 0;
    uint8_t irqMode = 0;
    uint8_t irqCounter = 0;
    bool irqEnabled = false;
    bool irqPending = false;
    bool irqReload = false;

private:
    void SetBanks();
};
