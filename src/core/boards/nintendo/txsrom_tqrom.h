// Nintendo's variants of board 4 (the MMC3):
//   118  TxSROM (TKSROM, TLSROM): bit 7 of the CHR bank registers drives the
//        nametable page instead of a CHR address line, so each of the four
//        nametables follows the register of its 1 KB of the lower pattern
//        table (R0/R1, or R2-R5 with CHR inversion); the mirroring register
//        does nothing
//   119  TQROM: bit 6 of a CHR bank value picks 8 KB of CHR RAM (pages 0-7)
//        over the CHR ROM (pages 0-63)
//
// Save layouts: board 4's (`regs` as board 4). Board 118 keeps its two
// nametable pages in `extraRam` 0-2047; board 119 its CHR RAM in `chrRam`.
#pragma once

#include "core/boards/nintendo/mmc3.h"

// Board 118.
class TxSrom : public Mapper4 {
public:
    explicit TxSrom(std::vector<uint8_t> image);
    // The nametables are the console's 2 KB, routed by the board: the
    // board's copy lives in extraRam.
    uint8_t ReadExtraRAM(uint16_t address) override { return extraRam[NametableOffset(address)]; }
    uint8_t WriteExtraRAM(uint16_t address, uint8_t val) override { return extraRam[NametableOffset(address)] = val; }

private:
    uint32_t NametableOffset(uint16_t address) const {
        const int table = (address >> 10) & 3;
        const uint8_t reg = bankSelect & 0x80 ? bankRegister[2 + table] : bankRegister[table >> 1];
        return uint32_t(reg >> 7) * 0x400 + (address & 0x3FF);
    }
};

// Board 119.
class Tqrom : public Mapper4 {
public:
    explicit Tqrom(std::vector<uint8_t> image);
    uint8_t chr_write8(uint16_t address, uint8_t val) override {
        const uint32_t offset = chrMap[(address >> 10) & 7];
        if (offset >= romSize) chr[offset + (address & 0x3FF)] = val;
        return val;
    }

private:
    // Its CHR RAM, after the CHR ROM in `chr`, is the record's chrRam.
    void AfterGrab(MAPPER::SaveData& data) const override;
    void AfterLoad(const MAPPER::SaveData& data) override;
    int ChrPage(uint8_t value) const override {
        return value & 0x40 ? int(romSize / 1024) + (value & 7) : value & 0x3F;
    }
    uint32_t romSize = 0;  // the CHR ROM; the 8 KB of RAM follow it in `chr`
};
