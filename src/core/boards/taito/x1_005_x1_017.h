// Taito's boards:
//    80  Taito X1-005: registers at $7EF0-$7EFF, three 8 KB PRG banks, two
//        2 KB and four 1 KB CHR banks, mirroring, and 128 bytes of RAM at
//        $7F00 (seen twice up to $7FFF) enabled by writing $A3 to $7EF8
//    82  Taito X1-017: the same banks with a CHR half swap, PRG bank numbers
//        in bits 2-7, and 5 KB of RAM at $6000-$73FF in three parts, each
//        enabled by its own key value
//
// Deliberate: the X1-017's interrupt counter ($7EFD-$7EFF) is not built; no
// game uses it and its behaviour is only partly known.
//
// Save layouts. Board 80: `regs` 0-5 the CHR registers, 6 the mirroring
// (0 horizontal, 1 vertical), 7 the RAM key as written, 8-10 the PRG banks;
// the 128 bytes of RAM are the first 128 of `prgRam`. Board 82: `regs` 0-5
// the CHR registers, 6 the mode byte (bit 0 mirroring, bit 1 CHR swap), 7-9
// the three RAM keys as written, 10-12 the PRG registers as written; the
// 5 KB of RAM are the first 5 KB of `prgRam`.
#pragma once

#include "core/cart/board.h"

// Board 80.
class TaitoX1005 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit TaitoX1005(std::vector<uint8_t> image);
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    std::span<uint8_t> BatteryRam() override { return {prgRam.data(), 128}; }

    uint8_t chrBank[6] = {};
    uint8_t mirroring = 0;
    uint8_t ramKey = 0;
    uint8_t prgBank[3] = {};

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
    bool RamEnabled() const { return ramKey == 0xA3; }
};

// Board 82.
class TaitoX1017 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit TaitoX1017(std::vector<uint8_t> image);
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    std::span<uint8_t> BatteryRam() override { return {prgRam.data(), 5 * 1024}; }

    uint8_t chrBank[6] = {};
    uint8_t mode = 0;
    uint8_t ramKey[3] = {};
    uint8_t prgBank[3] = {};

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
    // The RAM part holding $6000 + offset, when its key is in place.
    bool RamEnabled(uint16_t offset) const;
};
