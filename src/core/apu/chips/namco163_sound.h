// Namco 163's sound: one to eight wavetable channels whose registers and
// 4-bit samples share the chip's 128 bytes of internal RAM.
//
// The RAM is reached through the address port ($F800: bits 0-6 the address,
// bit 7 increments it after each data access, $7F wrapping to $00) and the
// data port ($4800, read and write). Channel n (1-8) has its registers at
// $40 + 8 * (n - 1): +0, +2 and bits 0-1 of +4 the 18-bit frequency, +1,
// +3, +5 the 24-bit phase, bits 2-7 of +4 the wave length (256 - that byte
// & $FC samples), +6 the wave's first sample, bits 0-3 of +7 the volume;
// bits 4-6 of $7F are the number of enabled channels less one. Sample s is
// the low nibble of byte s / 2 for even s, the high one for odd s. $E000
// bit 6 (the board's PRG register) turns the sound off.
//
// The chip has one adder and one DAC: every 15 CPU clocks it updates one
// channel (phase += frequency, modulo the wave length << 16), and its DAC
// then gives that channel's (sample - 8) * volume until the next update.
// The channels take turns from 8 down to 8 - count + 1, so each is updated
// every 15 * count clocks: a channel plays CPU * frequency / (15 * count *
// length * 65536) Hz, and with several channels the output switches between
// them at CPU / 15 Hz, as the chip's does.
//
// Mix: the cartridges' mixing resistors differ; NES 2.0 submappers 3, 4
// and 5 give the expansion sound 11-13, 16-17 and 18-19.5 dB above the
// console's (the hardware surveys; taken here as a full-swing channel, 15
// volume steps of 15 sample steps, against a full-volume console pulse),
// and 1 and 2 none. Images without a submapper take submapper 4's figure,
// the middle one, 16.5 dB.
#pragma once

#include <cstdint>

#include "core/apu/sound_chip.h"

namespace APU {

class N163Sound : public SoundChip {
public:
    // `gain`: the level of a channel's full swing, in console pulses.
    explicit N163Sound(float gain = kDefaultGain) : scale_(gain / 225.0f) { Reset(); }
    // The gain a cartridge of this NES 2.0 submapper gives (see above).
    static float GainForSubmapper(int submapper);
    static constexpr float kDefaultGain = 6.6834f;  // 16.5 dB

    // The internal RAM lives at `ram` (128 bytes the board keeps, with its
    // PRG RAM, for the battery) instead of in the chip.
    void UseRam(uint8_t* ram) { ram_ = ram; }
    const uint8_t* Ram() const { return ram_; }

    int ChannelCount() const override { return 8; }
    const char* ChannelName(int channel) const override;
    void MuteChannel(int channel, bool muted) override;
    // The registers, not the RAM: a battery keeps it through power-off.
    void Reset() override;
    void Save(std::vector<uint8_t>& out) const override;
    bool Load(const uint8_t* data, size_t size) override;

    // Channel (0-7 for channels 1-8) the DAC shows now, for tests.
    int CurrentChannel() const { return shown_; }
    int EnabledChannels() const { return ((ram_[0x7F] >> 4) & 7) + 1; }

protected:
    void RunTo(int32_t time) override;
    void WriteRegister(uint16_t address, uint8_t value) override;
    uint8_t ReadRegister(uint16_t address) override;

private:
    static constexpr size_t kStateSize = 1 + 128 + 6;
    void Update(int channel);
    float Level() const;

    uint8_t ownRam_[128] = {};
    uint8_t* ram_ = ownRam_;
    const float scale_;
    uint8_t address_ = 0;
    bool autoIncrement_ = false;
    bool disabled_ = false;
    uint8_t countdown_ = 15;  // clocks to the next update, 1-15
    uint8_t next_ = 7;        // the channel updated next
    int8_t shown_ = -1;       // the channel the DAC holds, -1 none yet
    int16_t output_ = 0;      // its (sample - 8) * volume
    bool muted_[8] = {};
};

}  // namespace APU
