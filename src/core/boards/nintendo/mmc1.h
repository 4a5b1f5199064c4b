// Board 1: Nintendo MMC1 (SxROM: SNROM, SUROM, SGROM, SKROM ...), the
// serially programmed board (five one-bit writes per register).
#pragma once

#include "core/cart/board.h"

class Mapper1 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Mapper1(std::vector<uint8_t> image);
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t control = 0x0C;  // bits 0-1 mirroring, 2-3 PRG mode, 4 CHR mode
    uint8_t prgBank = 0;     // bits 0-3 bank, bit 4 PRG RAM disabled
    uint8_t chrBank0 = 0;
    uint8_t chrBank1 = 0;
    uint8_t shiftRegister = 0;
    uint8_t shiftCount = 0;
    // The cycle of the last serial-port write, while one may still be the
    // cycle before the next (only inside one instruction: a read-modify-write
    // writes twice in a row). Not saved: a snapshot is taken between
    // instructions, so after a load no earlier write can be the one before.
    int32_t lastPortWriteCycle = 0;
    bool portWritten = false;

private:
    void AfterLoad(const MAPPER::SaveData&) override {
        portWritten = false;
        SetBanks();
    }
    void SetBanks();
    bool prgRamEnabled() const { return !(prgBank & 0x10); }
};
