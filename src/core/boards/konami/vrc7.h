// Board 85: Konami VRC7 (Lagrange Point with its FM sound, VRC7a: the
// second register of each pair on CPU A4; Tiny Toon Adventures 2, VRC7b: on
// A3, no sound): three 8 KB PRG banks before the fixed last 8 KB, eight
// 1 KB CHR banks, four mirroring modes, PRG RAM with its enable, the Konami
// interrupt counter (chips/vrc_irq_counter.h) and the FM sound chip
// (apu/chips/vrc7_sound.h), written through $9010 (register number) and
// $9030 (value).
//
// NES 2.0 submapper 1 decodes A3 (VRC7b), 2 A4 (VRC7a); an image without a
// submapper decodes both, as neither wiring uses the other's line.
//
// Save layout: `regs` 0-2 the PRG banks (0-$3F), 3-10 the CHR banks, 11
// $E000 (mirroring, sound reset, RAM enable), 12 the IRQ latch, 13 re-enable
// on acknowledge, 14 IRQ enabled, 15 cycle mode, 16-17 the prescaler
// (int16, 1-341), 18-19 the counter (int16, 0-255). The sound chip's state
// is the chip's own (SoundChip::Save).
#pragma once

#include "core/apu/chips/vrc7_sound.h"
#include "core/cart/board.h"
#include "core/chips/vrc_irq_counter.h"

class KonamiVrc7 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, true, true};
    explicit KonamiVrc7(std::vector<uint8_t> image);

    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    void SignalCPU() override;
    APU::SoundChip* Sound() override { return &sound; }
    std::span<uint8_t> BatteryRam() override { return prgRam; }

    uint8_t prgBank[3] = {};
    uint8_t chrBank[8] = {};
    uint8_t control = 0;  // $E000
    VrcIrqCounter irq{256};
    APU::Vrc7Sound sound;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
    bool RamEnabled() const { return control & 0x80; }
    uint16_t secondLine;  // the CPU line(s) that pick a pair's second register
};

using Mapper85 = KonamiVrc7;
