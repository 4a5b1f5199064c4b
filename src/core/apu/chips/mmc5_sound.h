// The MMC5's sound: two pulse channels and an 8-bit PCM channel, at the CPU
// addresses $5000-$5015.
//
// The pulses are the console's without the sweep unit: $5001/$5005 do
// nothing, periods below 8 are not silenced, and the envelopes and length
// counters are clocked together by the chip's own divider at about 240 Hz
// (every 7457 CPU clocks), not by the console's frame sequencer. The PCM
// channel holds one 8-bit level, loaded by writes to $5011 (write mode) or
// by every CPU read of $8000-$BFFF (read mode, $5010 bit 0). A load of $00
// leaves the level and trips the PCM interrupt, which $5010 bit 7 enables
// and a read of $5010 acknowledges. $5015 enables the pulses' length
// counters and reads back which are running.
//
// Levels (1.0: a full-volume console pulse): a pulse at volume 15 is one,
// as the surveys measure; the PCM's full scale ($FF) is two. Every channel's
// polarity is the console's reversed.
#pragma once

#include "core/apu/pulse_units.h"
#include "core/apu/sound_chip.h"

namespace APU {

class Mmc5Sound : public SoundChip {
public:
    static constexpr int32_t kFrameDivider = 7457;  // CPU clocks per envelope and length clock
    static constexpr float kPcmFullScale = 2.0f;

    Mmc5Sound() { Reset(); }

    int ChannelCount() const override { return 3; }
    const char* ChannelName(int channel) const override;
    void MuteChannel(int channel, bool muted) override;
    void Reset() override;
    void Save(std::vector<uint8_t>& out) const override;
    bool Load(const uint8_t* data, size_t size) override;

    // A CPU read of $8000-$BFFF gave `value`: in read mode it goes to the PCM.
    void CpuRead(uint16_t address, uint8_t value);
    // The PCM interrupt's output: tripped and enabled.
    bool IrqLine() const { return irqTrip_ && irqEnabled_; }
    // Whether reads of $8000-$BFFF feed the PCM channel.
    bool ReadMode() const { return readMode_; }
    // Inspection: the PCM level, a pulse's output level (0..15).
    uint8_t PcmLevel() const { return pcm_; }
    int PulseLevel(int pulse) const { return pulse_[pulse & 1].Level(); }

protected:
    void RunTo(int32_t time) override;
    void WriteRegister(uint16_t address, uint8_t value) override;
    uint8_t ReadRegister(uint16_t address) override;

private:
    struct Pulse {
        uint8_t duty = 0, phase = 0;
        Envelope env;
        uint8_t length = 0;
        uint16_t period = 0;
        int32_t timer = 2;  // clocks to the next sequencer step
        int Level() const;
    };

    void LoadPcm(uint8_t value);
    float Mix() const;

    Pulse pulse_[2];
    uint8_t enabled_ = 0;
    uint8_t pcm_ = 0;
    bool readMode_ = false, irqEnabled_ = false, irqTrip_ = false;
    int32_t frameTimer_ = kFrameDivider;
    bool muted_[3] = {};
};

}  // namespace APU
