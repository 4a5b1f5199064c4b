// Konami VRC6, boards 24 (VRC6a: Akumajou Densetsu) and 26 (VRC6b, its
// register lines A0 and A1 swapped: Madara, Esper Dream 2): a 16 KB and an
// 8 KB PRG bank before the fixed last 8 KB, eight 1 KB CHR banks, four
// mirroring modes, PRG RAM with its enable, the Konami interrupt counter
// (cycle or scanline mode, chips/vrc_irq_counter.h) and the chip's sound
// (apu/chips/vrc6_sound.h): two pulses and a sawtooth.
//
// Deliberate: of $B003's banking modes only the one every game uses is
// built (bits 0-1 and 4-5 as $20: 1 KB CHR banks, nametables from the
// console's memory); bits 2-3 give the mirroring and bit 7 enables the RAM.
//
// Save layout: `regs` 0 the 16 KB PRG bank (0-15), 1 the 8 KB PRG bank
// (0-$1F), 2 $B003, 3-10 the CHR banks, 11 the IRQ latch, 12 re-enable on
// acknowledge, 13 IRQ enabled, 14 cycle mode, 15-16 the prescaler (int16,
// 1-341), 17-18 the counter (int16, 0-255). The sound chip's state is the
// chip's own (SoundChip::Save).
#pragma once

#include "core/apu/chips/vrc6_sound.h"
#include "core/cart/board.h"
#include "core/chips/vrc_irq_counter.h"

class KonamiVrc6 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    KonamiVrc6(std::vector<uint8_t> image, bool swappedLines);

    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    void SignalCPU() override;
    APU::SoundChip* Sound() override { return &sound; }
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t prgBank16 = 0;
    uint8_t prgBank8 = 0;
    uint8_t banking = 0;  // $B003
    uint8_t chrBank[8] = {};
    VrcIrqCounter irq{256};
    APU::Vrc6Sound sound;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
    bool RamEnabled() const { return banking & 0x80; }
    const bool swapped;
};

class Mapper24 : public KonamiVrc6 {
public:
    explicit Mapper24(std::vector<uint8_t> image) : KonamiVrc6(std::move(image), false) {}
};
class Mapper26 : public KonamiVrc6 {
public:
    explicit Mapper26(std::vector<uint8_t> image) : KonamiVrc6(std::move(image), true) {}
};
