// Taito's TC0190 and TC0690 boards:
//    33  TC0190 (Akira, Don Doko Don, Insector X): two 8 KB PRG banks, 2 KB and
//        1 KB CHR banks, mirroring in bit 6 of the first PRG register
//    48  TC0690 (Bubble Bobble 2 J, Don Doko Don 2, The Jetsons J): the same
//        banks, mirroring at $E000, and board 4's scanline counter with the
//        reload value written inverted
//
//    80  X1-005 (Minelvaton Saga, Kyonshiizu 2, Taito Grand Prix): registers at
//        $7EF0-$7EFF, 128 bytes of RAM at $7F00 behind a permission byte
//    82  X1-017 (SD Keiji: Blader, Kyuukyoku Harikiri Stadium): registers at
//        $7EF0-$7EFC, CHR halves that swap, 5 KB of RAM behind three keys
//
// Boards 33 and 48: registers answer by the address under the mask $E003. Unlike board 4,
// the 2 KB CHR bank numbers count in 2 KB units.
//
// Deliberate: board 48's interrupt comes at the same dot as board 4's; the
// hardware raises it a little later in the line (a few CPU cycles), which
// games hide in the blanking part of the line.
//
// Save layouts. Boards 80 and 82: `regs` 0-2 the PRG banks, 3-8 the CHR
// banks, 9 the mirroring and CHR-swap byte, 10-12 the RAM permission bytes;
// their RAM is in `prgRam` (board 80's 128 bytes at $7F00 at offset $1F00,
// board 82's 5 KB from offset 0).
//
// Boards 33 and 48: `regs` 0-1 the PRG banks (0-$3F), 2-7 the CHR banks,
// 8 horizontal mirroring, 9 the counter's reload value (as board 4 takes it,
// already inverted), 10 the counter, 11 IRQ enabled, 12 the reload request.
#pragma once

#include "mapper.h"

class TaitoBoard : public Mapper {
public:
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;

    uint8_t prgBank[2] = {0, 1};
    uint8_t chrBank[6] = {0, 1, 4, 5, 6, 7};
    bool horizontal = false;
    uint8_t irqLatch = 0;
    uint8_t irqCounter = 0;
    bool irqEnabled = false;
    bool irqReload = false;

protected:
    TaitoBoard(std::vector<uint8_t> image, const BoardNeeds& needs, bool tc0690);
    void CountLine();

private:
    void SetBanks();
    bool tc0690;
};

class Mapper33 : public TaitoBoard {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Mapper33(std::vector<uint8_t> image) : TaitoBoard(std::move(image), kNeeds, false) {}
};

class Mapper48 : public TaitoBoard {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::NO_CYCLE_HOOK, true, true, true};
    explicit Mapper48(std::vector<uint8_t> image) : TaitoBoard(std::move(image), kNeeds, true) {}
    void SignalScanline() override { CountLine(); }
};

class TaitoX1Board : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t prgBank[3] = {0, 1, 0xFE};
    uint8_t chrBank[6] = {0, 2, 4, 5, 6, 7};
    uint8_t control = 0;  // bit 0 mirroring (1 vertical), bit 1 (X1-017) CHR halves swapped
    uint8_t permission[3] = {};

protected:
    TaitoX1Board(std::vector<uint8_t> image, bool x1017);

private:
    void SetBanks();
    // The PRG RAM offset of a CPU address, or -1 where no enabled RAM answers.
    int RamOffset(uint16_t address) const;
    bool x1017;
};

class Mapper80 : public TaitoX1Board {
public:
    explicit Mapper80(std::vector<uint8_t> image) : TaitoX1Board(std::move(image), false) {}
};

class Mapper82 : public TaitoX1Board {
public:
    explicit Mapper82(std::vector<uint8_t> image) : TaitoX1Board(std::move(image), true) {}
};
