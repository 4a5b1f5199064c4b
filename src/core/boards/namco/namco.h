// Namco's boards:
//   206  Namco 108 / 109 / 118 / 119 and Nintendo's DxROM (DEROM, DRROM ...): eight
//        bank registers through a select and a data port, no mirroring control,
//        no interrupt
//    76  NAMCOT-3446: the same chip with four 2 KB CHR banks
//    88  NAMCOT-3433 / 3443: CHR bit 6 fixed by the pattern table half
//    95  NAMCOT-3425 (Dragon Buster): CHR bank bit 5 chooses the nametable
//   154  NAMCOT-3453 (Devil Man): board 88 with a one-screen select
//   210  Namco 175 (submapper 1) and Namco 340 (submapper 2): 1 KB CHR banks,
//        three PRG banks, the 340's mirroring control and the 175's 2 KB RAM
//
// Deliberate: board 95 with the two halves of the nametable space on
// swapped pages (bottom on the first, top on the second) is shown as
// horizontal mirroring without the swap, the nearest arrangement the
// console's nametable wiring here offers; no known game does it.
//
// Save layouts. Boards 206, 76, 88, 95, 154: `regs` 0 the bank select (0-7),
// 1-8 R0-R7, 9 the one-screen page (board 154, 0-1). Board 210: `regs` 0-7
// the CHR banks, 8-10 the PRG banks (0-$3F), 11 the mirroring (0-3), 12 the
// 175's RAM enable, 13 whether the 340's mirroring control is in use; the
// 175's 2 KB of RAM is the first 2 KB of `prgRam`.
#pragma once

#include "core/cart/board.h"

class Namco108Board : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    // The chip alone (206), and the wirings of boards 76, 88, 95 and 154.
    enum Variant { PLAIN, NAMCOT_3446, NAMCOT_3433, NAMCOT_3425, NAMCOT_3453 };
    Namco108Board(std::vector<uint8_t> image, Variant variant);
    uint8_t write8(uint16_t address, uint8_t val) override;

    uint8_t bankSelect = 0;
    uint8_t bankRegister[8] = {0, 2, 4, 5, 6, 7, 0, 1};
    uint8_t page = 0;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
    Variant variant;
};

template <Namco108Board::Variant V>
class Namco108Wiring : public Namco108Board {
public:
    explicit Namco108Wiring(std::vector<uint8_t> image) : Namco108Board(std::move(image), V) {}
};
using Namco108 = Namco108Wiring<Namco108Board::PLAIN>;           // 206
using Namcot3446 = Namco108Wiring<Namco108Board::NAMCOT_3446>;   // 76
using Namcot3433 = Namco108Wiring<Namco108Board::NAMCOT_3433>;   // 88
using Namcot3425 = Namco108Wiring<Namco108Board::NAMCOT_3425>;   // 95
using Namcot3453 = Namco108Wiring<Namco108Board::NAMCOT_3453>;   // 154

// Board 210.
class Namco175 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Namco175(std::vector<uint8_t> image);
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    // The 175's 2 KB (Family Circuit '91 keeps its records there).
    std::span<uint8_t> BatteryRam() override {
        return header.submapper != 2 && hasWorkRam ? std::span<uint8_t>(prgRam.data(), 2048) : std::span<uint8_t>();
    }

    uint8_t chrBank[8] = {};
    uint8_t prgBank[3] = {0, 1, 2};
    uint8_t mirroring = 0;
    bool ramEnabled = false;
    bool mirroringControl = false;  // the 340's, by submapper or by the first write that uses it

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
};
