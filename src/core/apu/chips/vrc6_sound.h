// Konami VRC6's sound: two pulse channels and a sawtooth, added to the
// console's sound through the cartridge port.
//
// Registers at board 24's addresses (board 26 swaps A0 and A1 before
// forwarding):
//   $9000/$A000  pulse: MDDD VVVV (mode: ignore the duty, duty 0-7, volume)
//   $9001/$A001  pulse period low 8 bits     $B001  saw period low
//   $9002/$A002  pulse: E... PPPP (enable, period high 4 bits)   $B002  saw
//   $9003        frequency control: bit 0 halts every divider, bit 1 shifts
//                the periods right by 4 (16x), bit 2 by 8 (256x, over bit 1)
//   $B000        saw: ..AA AAAA, the accumulator's rate
//
// Each channel's divider counts the CPU clock down from its period + 1. A
// pulse steps through 16 steps per period and is high for the first duty+1
// (always in mode 1): CPU / (16 * (P + 1)) Hz. The saw adds its rate to an
// 8-bit accumulator on every second step and clears it on the fourteenth,
// so it climbs through seven levels (0, A, ... 6A) at CPU / (14 * (P + 1))
// Hz; the top five bits of the accumulator are its output. Clearing a
// channel's enable bit silences it and restarts its sequence.
//
// Mix: the chip's DAC is linear, pulse volume 15 is about one full-volume
// 2A03 pulse (the hardware surveys), so one step of any channel is 1/15 of
// the unit and the saw at 31 is about two pulses.
//
// Deliberate: the chip's output is of opposite polarity to the console's;
// it is reported here with the console's polarity (the mixer gives all
// levels one sign), which no listener can tell apart.
#pragma once

#include <cstdint>

#include "core/apu/sound_chip.h"

namespace APU {

class Vrc6Sound : public SoundChip {
public:
    Vrc6Sound() { Reset(); }

    int ChannelCount() const override { return 3; }
    const char* ChannelName(int channel) const override;
    void MuteChannel(int channel, bool muted) override;
    void Reset() override;
    void Save(std::vector<uint8_t>& out) const override;
    bool Load(const uint8_t* data, size_t size) override;

    // One channel's present output (0-15 a pulse, 0-31 the saw), for tests.
    int ChannelOutput(int channel) const;

protected:
    void RunTo(int32_t time) override;
    void WriteRegister(uint16_t address, uint8_t value) override;

private:
    struct Channel {
        uint8_t control = 0;     // pulse MDDDVVVV; saw ..AAAAAA
        uint16_t period = 0;     // 12 bits
        bool enabled = false;
        uint16_t countdown = 1;  // CPU clocks to the next step, 1-4096
        uint8_t step = 0;        // pulse 0-15, saw 0-13
        uint8_t accumulator = 0; // saw only
    };
    static constexpr size_t kStateSize = 1 + 3 * 8 + 1;

    uint16_t Reload(const Channel& c) const;
    void Step(int index);
    float Level() const;

    Channel channels_[3];
    uint8_t frequencyControl_ = 0;
    bool muted_[3] = {};
};

}  // namespace APU
