// Irem's boards (its discrete boards 78 and 97 are in mapper_discrete.h):
//    32  Irem G-101 (Image Fight, Kaiketsu Yanchamaru 2): two 8 KB PRG banks
//        with a swap mode, eight 1 KB CHR banks, mirroring; submapper 1
//        (Major League) has one-screen nametables whatever $9000 says
//    65  Irem H3001 (Spartan X 2, Daiku no Gen San 2): the same banks with
//        four mirroring settings and a 16-bit counter of CPU cycles that
//        interrupts when it reaches zero and stays there
//
// Deliberate: board 65's $C000 is not a PRG register. Its 8 KB at $C000 is
// the second-to-last bank (or $8000's bank in the swap mode), as the
// hardware was traced; older descriptions give it a register of its own
// that no game needs.
//
// Save layouts. Board 32: `regs` 0-1 the PRG banks, 2 the mode byte (bit 0
// mirroring, 1 horizontal; bit 1 the swap), 3-10 the CHR banks. Board 65:
// `regs` 0-1 the PRG banks, 2 the swap (0/1), 3 the mirroring byte as
// written to $9001 (bits 6-7), 4-11 the CHR banks, 12 the interrupt enable,
// 13-14 the reload value (uint16), 15-16 the counter (uint16).
#pragma once

#include "mapper.h"

class Mapper32 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Mapper32(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;

    uint8_t prgBank[2] = {};
    uint8_t mode = 0;
    uint8_t chrBank[8] = {};

private:
    void SetBanks();
    bool majorLeague = false;  // submapper 1
};

class Mapper65 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit Mapper65(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    void SignalCPU() override {
        if (irqEnabled && counter != 0 && --counter == 0) Reached();
    }
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;

    uint8_t prgBank[2] = {0, 1};  // the power-on values games rely on
    bool prgSwap = false;
    uint8_t mirroring = 0;
    uint8_t chrBank[8] = {};
    bool irqEnabled = false;
    uint16_t reload = 0;
    uint16_t counter = 0;

private:
    void SetBanks();
    void Reached();
};
