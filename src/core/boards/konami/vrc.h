// Konami's VRC2 and VRC4 boards (board 25 is in mapper25_69):
//   21  VRC4a (register lines CPU A1, A2; submapper 1) and VRC4c (A6, A7;
//       submapper 2): Wai Wai World 2, Ganbare Goemon Gaiden 2
//   22  VRC2a (A1, A0; CHR bank numbers in 2 KB units): TwinBee 3, Ganbare Pennant Race
//   23  VRC4f (A0, A1; submapper 1), VRC4e (A2, A3; submapper 2) and VRC2b
//       (A0, A1; submapper 3): Contra (J), Getsu Fuuma Den, Tiny Toon Adventures (J)
//   73  VRC3 (Salamander): 16 KB PRG, a 16-bit (or 8-bit) CPU-cycle counter
//   75  VRC1 (King Kong 2, Ganbare Goemon): three 8 KB PRG banks, two 4 KB CHR banks
//
// An iNES image (submapper 0) of board 21 or 23 decodes both of its wirings
// at once (A1|A6 and A2|A7, or A0|A2 and A1|A3), so a game finds its
// registers at the address lines it writes, as on the cartridge it was
// dumped from; and is a VRC4, which is a VRC2 with more registers.
//
// Deliberate: the VRC2's one-bit latch at $6000 (a few games read it back
// on boards without RAM) is PRG RAM here; the VRC4's RAM-enable bit is not
// modelled (RAM always answers).
//
// Save layout (board 73): `regs` 0 the PRG bank (0-7), 1-2 the latch
// (uint16), 3-4 the counter (uint16), 5 re-enable on acknowledge, 6 enabled,
// 7 8-bit mode. Board 75: `regs` 0-2 the PRG banks (0-15), 3-4 the CHR banks
// (0-31), 5 horizontal mirroring.
//
// Save layout (boards 21, 22, 23): `regs` 0 the PRG bank at $8000 (0-$1F),
// 1 the PRG bank at $A000, 2 the PRG swap mode, 3 the mirroring (0-3),
// 4 the IRQ latch, 5 re-enable on acknowledge, 6 IRQ enabled, 7 cycle mode,
// 8-9 the prescaler (int16, 1-341), 10-11 the counter (int16, 0-255),
// 12-27 the eight CHR banks (uint16, 0-$1FF): board 25's layout.
#pragma once

#include "core/cart/board.h"
#include "core/chips/vrc_irq_counter.h"

class KonamiVrc : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    void SignalCPU() override {
        if (vrc4 && irq.Step()) ClockedIRQ();
    }
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t prgBank0 = 0;
    uint8_t prgBank1 = 0;
    bool prgSwap = false;
    uint8_t mirroring = 0;  // 0 vertical, 1 horizontal, 2 single lower, 3 single upper
    uint16_t chrBank[8] = {};
    VrcIrqCounter irq{256};

protected:
    KonamiVrc(std::vector<uint8_t> image, int board);

private:
    void SetBanks();
    void ClockedIRQ();
    bool vrc4 = true;
    // The CPU address lines (a mask: both wirings' for an iNES image) on the
    // chip's register lines A0 and A1.
    uint16_t lineA0 = 0, lineA1 = 0;
    bool chrIn2K = false;  // VRC2a: the board drops bit 0 of the bank number
};

template <int Number>
class KonamiVrcBoard : public KonamiVrc {
public:
    explicit KonamiVrcBoard(std::vector<uint8_t> image) : KonamiVrc(std::move(image), Number) {}
};
using Mapper21 = KonamiVrcBoard<21>;
using Mapper22 = KonamiVrcBoard<22>;
using Mapper23 = KonamiVrcBoard<23>;

class Mapper73 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit Mapper73(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    void SignalCPU() override;
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t prgBank = 0;
    uint16_t latch = 0;
    uint16_t counter = 0;
    bool enableAfterAck = false;
    bool enabled = false;
    bool eightBit = false;

private:
    void SetBanks();
};

class Mapper75 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Mapper75(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;

    uint8_t prgBank[3] = {};
    uint8_t chrBank[2] = {};
    bool horizontal = false;

private:
    void SetBanks();
};
