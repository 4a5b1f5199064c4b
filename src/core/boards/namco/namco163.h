// Board 19: Namco 129 and 163 (Megami Tensei II, Rolling Thunder, King of
// Kings, Final Lap): four 8 KB PRG banks (the last fixed), eight 1 KB CHR
// banks and four 1 KB nametable banks that reach CHR ROM or, for bank
// numbers $E0-$FF, the console's 2 KB of nametable memory (bit 0 the
// page; for pattern banks only while $E800 lets that half), a 15-bit
// up-counter of CPU cycles that interrupts at $7FFF, PRG RAM at $6000 with
// the write protect of $F800, and the chip's 128 bytes of internal RAM,
// which hold the sound's wave tables and registers
// (apu/chips/namco163_sound.h) and which a battery keeps with the PRG RAM.
//
// The console's nametable memory is wired through the chip (its enable and
// A10 come from the bank registers), so the board keeps it: the PPU's own
// is set aside (DisableCIRAM) and both the nametables and the pattern
// banks that choose it read the board's copy, kept after the CHR memory in
// one buffer (a copy of CHR ROM) so that one slot table reaches both.
//
// Deliberate: the 129 (no sound) is not told apart from the 163; NES 2.0
// submappers 1 and 2 silence the sound, as those cartridges are.
//
// Save layout: `regs` 0-7 the CHR banks, 8-11 the nametable banks, 12 $E000
// (the PRG bank and bit 6 the sound disable, 0-$7F), 13 $E800 (0-$FF), 14
// $F000 (0-$3F), 15 $F800 (the write protect and the sound's address port),
// 16-17 the counter (0-$7FFF), 18 the counter enabled. `extraRam` 0-2047
// the nametable memory, 2048-2175 the internal RAM.
#pragma once

#include "core/apu/chips/namco163_sound.h"
#include "core/cart/board.h"

class Namco163 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit Namco163(std::vector<uint8_t> image);

    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override;
    uint8_t ReadExtraRAM(uint16_t address) override;
    uint8_t WriteExtraRAM(uint16_t address, uint8_t val) override;
    void SignalCPU() override {
        if (!counting || counter == 0x7FFF) return;
        if (++counter == 0x7FFF) Reached();
    }
    APU::SoundChip* Sound() override { return &sound; }
    // The PRG RAM and after it the internal RAM, or the internal RAM alone
    // on a cartridge without PRG RAM.
    std::span<uint8_t> BatteryRam() override;

    uint8_t chrBank[8] = {};
    uint8_t nametableBank[4] = {};
    uint8_t prg0 = 0;  // $E000
    uint8_t prg1 = 0;  // $E800
    uint8_t prg2 = 0;  // $F000
    uint8_t protect = 0;  // $F800
    uint16_t counter = 0;
    bool counting = false;
    APU::N163Sound sound;

    static constexpr uint32_t kCiramBytes = 2048;
    static constexpr uint32_t kInternalRamBytes = 128;

private:
    void AfterGrab(MAPPER::SaveData& data) const override;
    void AfterLoad(const MAPPER::SaveData& data) override;
    void SetBanks();
    void Reached();
    uint8_t* Ciram() { return chrRamBuffer.data() + patternBytes; }
    uint8_t* InternalRam() { return prgRam.data() + prgRamSize; }
    uint32_t PageOffset(uint8_t bank, bool ciramAllowed) const;

    // chrRamBuffer holds the CHR ROM (or RAM), then the nametable memory.
    uint32_t patternBytes = 0;  // the CHR ROM (or RAM) part
};
