// The sound chips a music file asks for, as one chip for the board to hand
// out: a music file may name several expansion chips at once (the header's
// chip bits), each at its own registers. This one owns every chip the file
// names and this build has, decodes the addresses each answers at, and sums
// their levels into one output.
//
// Each chip runs on its own up to the moment asked for, so the changes of two
// chips reach the output in turn, not in one time order: the output takes
// each change as a step at its own time stamp, and the sum's steps are then
// exactly the chips' own steps.
//
// The Famicom Disk System's sound is not here: music for the disk system is
// refused when the file is read (its program runs from RAM the disk system
// provides, which this board does not have).
#pragma once

#include <memory>
#include <vector>

#include "core/apu/sound_chip.h"

namespace Nsf {

class ExpansionSound : public APU::SoundChip {
public:
    // The chips of the header's chip bits (Nsf::Chip) this build has.
    explicit ExpansionSound(uint8_t chipBits);
    ~ExpansionSound() override;

    // The chip bits the file named that have no chip here.
    uint8_t Missing() const { return missing_; }
    bool Empty() const { return chips_.empty(); }
    // Whether a chip answers a write (or a read) at this address.
    bool Decodes(uint16_t address, bool write) const;

    int ChannelCount() const override;
    const char* ChannelName(int channel) const override;
    void MuteChannel(int channel, bool muted) override;
    void Reset() override;
    void Save(std::vector<uint8_t>& out) const override;
    bool Load(const uint8_t* data, size_t size) override;

protected:
    void RunTo(int32_t time) override;
    void WriteRegister(uint16_t address, uint8_t value) override;
    uint8_t ReadRegister(uint16_t address) override;

private:
    // Takes one chip's output and hands the new sum on.
    class Input : public APU::SoundOutput {
    public:
        Input(ExpansionSound& owner, size_t index) : owner_(owner), index_(index) {}
        void Level(int32_t time, float level) override;

    private:
        ExpansionSound& owner_;
        size_t index_;
    };
    struct Entry {
        uint8_t bit;
        std::unique_ptr<APU::SoundChip> chip;
        std::unique_ptr<Input> input;
        float level = 0.0f;
    };
    std::vector<Entry> chips_;
    uint8_t missing_ = 0;
};

}  // namespace Nsf
