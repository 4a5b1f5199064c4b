// Konami's VRC2 and VRC4 boards, one chip wired to different address lines:
//   21  VRC4a (the chip's register lines A0, A1 on CPU A1, A2; submapper 1)
//       and VRC4c (A6, A7; submapper 2): Wai Wai World 2, Ganbare Goemon Gaiden 2
//   22  VRC2a (A1, A0; CHR bank numbers in 2 KB units): TwinBee 3, Ganbare Pennant Race
//   23  VRC4f (A0, A1; submapper 1), VRC4e (A2, A3; submapper 2) and VRC2b
//       (A0, A1; submapper 3): Contra (J), Getsu Fuuma Den, Tiny Toon Adventures (J)
//   25  VRC4b (A1, A0; submapper 1), VRC4d (A3, A2; submapper 2) and VRC2c
//       (A1, A0; submapper 3): Gradius II (J), TMNT (J), Ganbare Goemon Gaiden
//       (the board class and its departures are in vrc4_25.h)
// and the Konami boards without that chip:
//   73  VRC3 (Salamander): 16 KB PRG, a 16-bit (or 8-bit) CPU-cycle counter
//   75  VRC1 (King Kong 2, Ganbare Goemon): three 8 KB PRG banks, two 4 KB CHR banks
//
// An iNES image (submapper 0) decodes both wirings of its board at once
// (board 21 A1|A6 and A2|A7, board 23 A0|A2 and A1|A3, board 25 see
// vrc4_25.h), so a game finds its registers at the address lines it
// writes, as on the cartridge it was dumped from; and is a VRC4, which is a
// VRC2 with more registers.
//
// Deliberate: the VRC2's one-bit latch at $6000 (a few games read it back
// on boards without RAM) is PRG RAM here; the VRC4's RAM-enable bit is not
// modelled (RAM always answers).
//
// Save layout (board 73): `regs` 0 the PRG bank (0-7), 1-2 the latch
// (uint16), 3-4 the counter (uint16), 5 re-enable on acknowledge, 6 enabled,
// 7 8-bit mode. Board 75: `regs` 0-2 the PRG banks (0-15), 3-4 the CHR banks
// (0-31), 5 horizontal mirroring.
#pragma once

#include "core/cart/board.h"
#include "core/chips/vrc_irq_counter.h"

// The VRC2 / VRC4 of boards 21, 22, 23 and 25: 1 KB CHR banks written in
// 4-bit halves, two 8 KB PRG banks (with a swap mode on the VRC4), four
// mirroring modes (one bit on the VRC2), PRG RAM, and on the VRC4 the
// interrupt counter.
class KonamiVrc : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};

    // How a board ties the chip's two register lines to the CPU's address
    // lines. INES_21, INES_23 and INES_25 are the images without a
    // submapper, which decode both wirings of their board at once.
    enum Wiring : uint8_t {
        VRC4a, VRC4b, VRC4c, VRC4d, VRC4e, VRC4f, VRC2a, VRC2b, VRC2c,
        INES_21, INES_23, INES_25,
    };
    static Wiring WiringOf(int board, int submapper);
    // The chip's register (0-3) that a write at `address` reaches within
    // its group $8000, $9000, ... $F000: its line A0 gives bit 0, A1 bit 1.
    static int RegisterNumber(Wiring wiring, uint16_t address);

    // Where a board departs from the chip (board 25 does, see vrc4_25.h).
    struct Departures {
        int16_t fireAt;                  // where the counter fires: 256, the 8-bit overflow
        bool latchWritesAcknowledge;     // the latch writes release the interrupt line too
        bool everyControlWriteRestarts;  // not only an enabling one
        bool oddModeRegisters;           // $9xxx registers 1 and 3 act as 0 and 2
    };
    static constexpr Departures kChip{256, false, false, false};

    // Save layout: `regs` 0 the PRG bank at $8000 (0-$1F), 1 the PRG bank at
    // $A000, 2 the PRG swap mode, 3 the mirroring (0-3), 4 the IRQ latch,
    // 5 re-enable on acknowledge, 6 IRQ enabled, 7 cycle mode, 8-9 the
    // prescaler (int16, 1-341), 10-11 the counter (int16: 0-255 where it
    // fires at 256), 12-27 the eight CHR banks (uint16, 0-$1FF).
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

    uint8_t write8(uint16_t address, uint8_t val) override;
    void SignalCPU() override {
        if (vrc4 && irq.Step()) ClockedIRQ();
    }
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    // One half of a CHR bank number: the low four bits, or the high five.
    void UpdateCHRSelect(uint8_t val, bool writeToHigh, uint8_t slot);
    // One count of the interrupt counter; raises the line when it fires.
    void ClockedIRQ();

    uint8_t prgBank0 = 0;
    uint8_t prgBank1 = 0;
    bool prgSwap = false;
    uint8_t mirroring = 0;  // 0 vertical, 1 horizontal, 2 single lower, 3 single upper
    uint16_t chrBank[8] = {};
    VrcIrqCounter irq;

protected:
    KonamiVrc(std::vector<uint8_t> image, int board, const Departures& departures);
    void SetBanks();

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    const Wiring wiring;
    const Departures departures;
    const bool vrc4;     // false on the VRC2 wirings: no swap mode, no counter
    const bool chrIn2K;  // VRC2a: the board drops bit 0 of the bank number
};

template <int Number>
class KonamiVrcBoard : public KonamiVrc {
public:
    explicit KonamiVrcBoard(std::vector<uint8_t> image) : KonamiVrc(std::move(image), Number, kChip) {}
};
using Mapper21 = KonamiVrcBoard<21>;
using Mapper22 = KonamiVrcBoard<22>;
using Mapper23 = KonamiVrcBoard<23>;

class KonamiVrc3 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit KonamiVrc3(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    void SignalCPU() override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t prgBank = 0;
    uint16_t latch = 0;
    uint16_t counter = 0;
    bool enableAfterAck = false;
    bool enabled = false;
    bool eightBit = false;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
};

class KonamiVrc1 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit KonamiVrc1(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;

    uint8_t prgBank[3] = {};
    uint8_t chrBank[2] = {};
    bool horizontal = false;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
};
