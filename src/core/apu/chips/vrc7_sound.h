// Konami VRC7's sound: six two-operator FM channels (the Yamaha OPLL design
// with its rhythm section left out), fifteen built-in instruments and one
// the game defines, computed at the chip's own rate, one sample every 36 CPU
// clocks (49.7 kHz).
//
// Registers (number through $9010, value through $9030):
//   $00-$07  the custom instrument: $00/$01 the modulator's/carrier's
//            tremolo, vibrato, sustained envelope, key-scaled rate and
//            multiplier; $02 the modulator's key scale level and total
//            level; $03 the carrier's key scale level, the rectified waves
//            (bit 4 carrier, bit 3 modulator) and the feedback; $04/$05
//            attack and decay rates; $06/$07 sustain levels and release rates
//   $10-$15  F-number low 8 bits
//   $20-$25  bit 5 sustain, bit 4 key on, bits 1-3 block, bit 0 F-number bit 8
//   $30-$35  bits 4-7 the instrument (0 the custom one), bits 0-3 the volume
//            (3 dB steps of attenuation)
// $E000 bit 6 (the board's mirroring register) holds the chip in reset.
//
// Each operator is a sine read through the chip's log-sin and exponent
// tables (built here from their definitions at start-up): its phase runs
// at F-number * 2^block * multiplier / 2^19 of the sample rate, so a note
// sounds at 49716 * F * 2^(block - 1) / 2^18 Hz; its attenuation, in 0.375
// dB steps, adds the envelope (attack, decay to the sustain level, sustain
// or further decay, release), the total level (0.75 dB steps, the
// modulator only) or the volume (the carrier), the key scale level and the
// tremolo. The modulator's output shifts the carrier's phase, and its own
// through the feedback.
//
// Mix: a channel's full swing (a sine at no attenuation) is taken as two
// full-volume console pulses. The surveys give no firmer figure for this
// chip's level against the console's.
//
// The built-in instruments are the ones measured from the chip.
#pragma once

#include <cstdint>

#include "core/apu/sound_chip.h"

namespace APU {

class Vrc7Sound : public SoundChip {
public:
    Vrc7Sound() { Reset(); }

    int ChannelCount() const override { return 6; }
    const char* ChannelName(int channel) const override;
    void MuteChannel(int channel, bool muted) override;
    void Reset() override;
    void Save(std::vector<uint8_t>& out) const override;
    bool Load(const uint8_t* data, size_t size) override;

    static constexpr int kClocksPerSample = 36;
    // Envelope states of an operator.
    enum Stage : uint8_t { ATTACK, DECAY, SUSTAIN, RELEASE, OFF };
    // For tests: an operator's envelope attenuation (0 loudest, 127 silent)
    // and stage (channel 0-5, operator 0 the modulator, 1 the carrier), and a
    // channel's last output (+-4095 at full swing).
    int Attenuation(int channel, int op) const { return ops_[channel][op].env; }
    Stage StageOf(int channel, int op) const { return Stage(ops_[channel][op].stage); }
    int ChannelValue(int channel) const { return out_[channel]; }

protected:
    void RunTo(int32_t time) override;
    void WriteRegister(uint16_t address, uint8_t value) override;

private:
    struct Operator {
        uint32_t phase = 0;  // 19 bits
        uint8_t env = 127;
        uint8_t stage = OFF;
    };
    static constexpr size_t kStateSize = 1 + 64 + 3 + 4 + 6 * 2 * 6 + 6 * 4 + 6 * 2;

    void Sample();
    void KeyOn(int channel);
    int OperatorOutput(int channel, int op, int phaseOffset, int attenuation);
    void StepEnvelope(int channel, int op, const uint8_t* patch);
    float Level() const;

    uint8_t regs_[64] = {};
    uint8_t address_ = 0;
    uint8_t clock_ = 0;     // CPU clocks into the present sample, 0-35
    uint32_t counter_ = 0;  // samples, for the envelope and LFO schedules
    bool reset_ = false;
    Operator ops_[6][2];
    int16_t feedback_[6][2] = {};  // the modulator's last two outputs
    int16_t out_[6] = {};
    bool muted_[6] = {};
};

}  // namespace APU
