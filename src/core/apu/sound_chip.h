// A cartridge's sound chip, as the board that carries it and the mixer see
// it. The board owns the chip, forwards the chip's register accesses (Write,
// Read) and hands it out through Mapper::Sound(); the mixer (apu/) connects
// it to the output, closes its frames and mutes its channels.
//
// Time is the sound unit's: clocks since the start of the current frame (at
// speed 1, CPU cycles), the time stamps the console's own channels get. The
// chip runs lazily: an access first brings it up to the present
// (SoundTimeNow), then applies the access; EndFrame brings it to the frame's
// end and starts the next frame's times at 0. While running, the chip hands
// every change of its mixed output to its SoundOutput with the change's time.
//
// Level unit: 1.0 is what one 2A03 pulse at full volume (15) adds to the
// console's output, so a chip's mix level follows the hardware surveys'
// figures directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace APU {

class SoundChip;

// The sound unit's present time stamp, for accesses a board forwards to its
// chip (defined by the mixer).
int32_t SoundTimeNow();
// A chip is going away (its board is destroyed): the mixer lets go of it if
// it is connected (defined by the mixer).
void SoundChipGone(SoundChip* chip);

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // The chip's mixed output is `level` from `time` on.
    virtual void Level(int32_t time, float level) = 0;
};

class SoundChip {
public:
    virtual ~SoundChip() { SoundChipGone(this); }

    // ---- for the board ----
    void Write(uint16_t address, uint8_t value) {
        RunTo(SoundTimeNow());
        WriteRegister(address, value);
    }
    uint8_t Read(uint16_t address) {
        RunTo(SoundTimeNow());
        return ReadRegister(address);
    }

    // ---- for the mixer ----
    void Connect(SoundOutput* out) { out_ = out; }
    // Console power-on: Reset, with the chip's time and its last reported
    // level back at 0 (the mixer's buffer has been cleared).
    // The level the mixer last took from the chip, after the mixer's own
    // state was put back (run-ahead): the next change is measured from it.
    void SetReportedLevel(float level) { lastLevel_ = level; }
    void PowerOn() {
        Reset();
        now_ = 0;
        lastLevel_ = 0.0f;
    }
    void EndFrame(int32_t time) {
        RunTo(time);
        now_ -= time;
    }
    // The sound menu's entries for the chip's channels, e.g. "VRC6 Saw".
    virtual int ChannelCount() const = 0;
    virtual const char* ChannelName(int channel) const = 0;
    // A muted channel adds nothing to the mix; it keeps running.
    virtual void MuteChannel(int channel, bool muted) = 0;
    // Power-on (and console reset) state of the chip's registers.
    virtual void Reset() = 0;
    // The chip's whole state for the save state, and back. Load refuses
    // (returns false, changes nothing) data it did not write.
    virtual void Save(std::vector<uint8_t>& out) const = 0;
    virtual bool Load(const uint8_t* data, size_t size) = 0;

protected:
    // Runs the chip from its present time (now_) to `time`, reporting output
    // changes through Emit. Chips override it with whatever stepping suits
    // them (per CPU clock, per internal sample, ...); it must leave now_ = time.
    virtual void RunTo(int32_t time) = 0;
    virtual void WriteRegister(uint16_t address, uint8_t value) = 0;
    virtual uint8_t ReadRegister(uint16_t address) { (void)address; return 0; }

    void Emit(int32_t time, float level) {
        if (level != lastLevel_ && out_) out_->Level(time, level);
        lastLevel_ = level;
    }

    int32_t now_ = 0;

private:
    SoundOutput* out_ = nullptr;
    float lastLevel_ = 0.0f;
};

}  // namespace APU
