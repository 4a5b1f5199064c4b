// The Sunsoft 5B's sound, a YM2149F-type generator with its clock-select pin
// low, behind the address latch at $C000 and the data port at $E000.
//
// Three square channels A, B, C (a 12-bit period: each half wave lasts
// 16 x period CPU clocks, 0 acting as 1), one noise source (a 17-bit
// shift register stepped every 32 x period CPU clocks, 5-bit period), and
// one envelope generator (32 steps, each 16 x period CPU clocks, 16-bit
// period, the four shape bits continue / attack / alternate / hold). Each
// channel is on while its square and the noise both are (a disabled source
// counts as on), at a 4-bit volume (3 dB a step, 0 silent) or the
// envelope's 5-bit level (1.5 dB a step). The address latch's upper four
// bits must be zero for $E000 to take a write.
//
// Levels (1.0: a full-volume console pulse): a channel at volume 12 is about
// a full console pulse, so volume 15 is 9 dB above it. The chip's amplifier
// saturates: the channels' sum passes a soft clip, y = K tanh(x / K) with
// K = 6, which leaves one channel within 0.6 dB and flattens all three at
// full volume by 4 dB.
#pragma once

#include <algorithm>

#include "core/apu/sound_chip.h"

namespace APU {

class Sunsoft5bSound : public SoundChip {
public:
    static constexpr float kClip = 6.0f;

    Sunsoft5bSound() { Reset(); }

    int ChannelCount() const override { return 3; }
    const char* ChannelName(int channel) const override;
    void MuteChannel(int channel, bool muted) override;
    void Reset() override;
    void Save(std::vector<uint8_t>& out) const override;
    bool Load(const uint8_t* data, size_t size) override;

    // The amplitude of a 5-bit level (0..31) before the amplifier, and the
    // amplifier's curve, in console pulse units.
    static float Amplitude(int level);
    static float Amplifier(float sum);
    // Inspection: the envelope's present level (0..31).
    int EnvelopeLevel() const { return envAttack_ ? envStep_ : 31 - envStep_; }

protected:
    void RunTo(int32_t time) override;
    void WriteRegister(uint16_t address, uint8_t value) override;

private:
    float Mix() const;
    int32_t TonePeriod(int channel) const;
    int32_t NoisePeriod() const { return 32 * std::max(1, regs_[6] & 0x1F); }
    int32_t EnvelopePeriod() const { return 16 * std::max(1, regs_[11] | regs_[12] << 8); }
    void ClockEnvelope();
    void RestartEnvelope();

    uint8_t latch_ = 0;
    uint8_t regs_[16] = {};
    int32_t toneCount_[3] = {};  // clocks since the square's last edge
    bool toneHigh_[3] = {};
    int32_t noiseCount_ = 0;
    uint32_t lfsr_ = 1;
    int32_t envCount_ = 0;
    uint8_t envStep_ = 0;
    bool envAttack_ = false, envHolding_ = false;
    bool muted_[3] = {};
};

}  // namespace APU
