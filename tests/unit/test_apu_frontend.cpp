// The audio front end: register window, frame closing and sample blocks,
// volume, mute-all and channel disabling.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/apu/apu.h"
#include "core/machine/host.h"

namespace {

constexpr int32_t kFrame = 29781;

struct Captured {
    std::vector<unsigned> blocks;  // sample count of each hand-over
    std::vector<int16_t> samples;
};
Captured captured;

void Capture(const int16_t* samples, unsigned count) {
    captured.blocks.push_back(count);
    captured.samples.insert(captured.samples.end(), samples, samples + count);
}

int Zero(void*, unsigned) { return 0; }

class ApuFrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        captured = {};
        Host::outputSamples = Capture;
        APU::bMuteAudio = false;
        for (bool& m : APU::muteChannelList) m = false;
        APU::kestrelAPU.mutechannels(APU::muteChannelList);
        APU::gameVolume = 1.0f;
        APU::Init();
        APU::Reset();
        // No cartridge here: sample bytes come from a stand-in.
        APU::kestrelAPU.dmc_reader(Zero, nullptr);
    }
    void TearDown() override { Host::outputSamples = nullptr; }

    static void PlayPulse() {
        APU::write8(0, 0x4015, 0x01);
        APU::write8(0, 0x4000, 0xBF);
        APU::write8(0, 0x4002, 0xFD);
        APU::write8(0, 0x4003, 0x00);
    }
    // RMS of the samples handed over during the next `frames` frames.
    static double Loudness(int frames = 16) {
        size_t from = captured.samples.size();
        for (int i = 0; i < frames; ++i) APU::RunFrame(kFrame);
        double sum = 0;
        size_t n = 0;
        // Samples wait up to a block in the buffer, and a volume change ramps
        // over 73 ms (7000 samples): skip both.
        for (size_t i = from + 12288; i < captured.samples.size(); ++i, ++n)
            sum += double(captured.samples[i]) * captured.samples[i];
        return n ? std::sqrt(sum / double(n)) : 0.0;
    }
};

// ---- Volume ------------------------------------------------------------------

struct VolumeCase {
    const char* what;
    std::vector<float> steps;
    std::vector<std::string> messages;  // PrintVolume after each step
};
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.what; }

class VolumeSteps : public ApuFrontEnd, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeSteps, ClampAndMessage) {
    const VolumeCase& c = GetParam();
    EXPECT_EQ(APU::PrintVolume(), "Vol: 0.50");
    std::vector<std::string> messages;
    for (float step : c.steps) {
        APU::AdjustVolume(step);
        messages.push_back(APU::PrintVolume());
    }
    EXPECT_EQ(messages, c.messages) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeSteps,
    ::testing::Values(
        VolumeCase{"up to the top and beyond",
                   {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
                   {"Vol: 0.60", "Vol: 0.70", "Vol: 0.80", "Vol: 0.90", "Vol: 1.00", "Vol: 1.00"}},
        VolumeCase{"down to the bottom and beyond",
                   {-0.1f, -0.1f, -0.1f, -0.1f, -0.1f, -0.1f},
                   {"Vol: 0.40", "Vol: 0.30", "Vol: 0.20", "Vol: 0.10", "Vol: 0.00", "Vol: 0.00"}},
        VolumeCase{"cut, not rounded", {0.009f, 0.4799f}, {"Vol: 0.50", "Vol: 0.98"}}));

TEST_F(ApuFrontEnd, VolumeScalesTheOutput) {
    PlayPulse();
    double half = Loudness();
    APU::SetVolume(1.0f);
    double full = Loudness();
    APU::SetVolume(0.0f);
    double none = Loudness();
    EXPECT_GT(half, 500);
    EXPECT_NEAR(full / half, 2.0, 0.02);
    EXPECT_LT(none, 1.0);
    APU::SetVolume(7.0f);
    EXPECT_EQ(APU::gameVolume, 1.0f);
    APU::SetVolume(NAN);
    EXPECT_EQ(APU::gameVolume, 0.0f);
}

TEST_F(ApuFrontEnd, MuteAllRules) {
    PlayPulse();
    const double loud = Loudness();
    EXPECT_TRUE(APU::ToggleMuteAudio());
    EXPECT_LT(Loudness(), 1.0);
    EXPECT_EQ(APU::gameVolume, 0.5f);
    // SetVolume while muted changes nothing.
    APU::SetVolume(0.9f);
    EXPECT_EQ(APU::gameVolume, 0.5f);
    EXPECT_LT(Loudness(), 1.0);
    EXPECT_FALSE(APU::ToggleMuteAudio());
    EXPECT_NEAR(Loudness(), loud, loud * 0.01);
    // A volume step while muted is heard at once; the flag stays set and the
    // next toggle clears it.
    APU::ToggleMuteAudio();
    APU::AdjustVolume(0.1f);
    EXPECT_TRUE(APU::bMuteAudio);
    EXPECT_NEAR(Loudness(), loud * 1.2, loud * 0.02);
    EXPECT_FALSE(APU::ToggleMuteAudio());
    EXPECT_NEAR(Loudness(), loud * 1.2, loud * 0.02);
}

// ---- Channels ----------------------------------------------------------------

TEST_F(ApuFrontEnd, ChannelDisableSurvivesReset) {
    EXPECT_TRUE(APU::ToggleOneChannel(0));
    EXPECT_TRUE(APU::muteChannelList[0]);
    EXPECT_FALSE(APU::ToggleOneChannel(-1));
    EXPECT_FALSE(APU::ToggleOneChannel(5));
    APU::Reset();
    PlayPulse();
    EXPECT_LT(Loudness(), 1.0) << "pulse 1 still disabled after reset";
    EXPECT_FALSE(APU::ToggleOneChannel(0));
    EXPECT_GT(Loudness(), 500);
    // Mute-all and channel disabling are independent.
    APU::ToggleOneChannel(1);
    EXPECT_GT(Loudness(), 500);
    APU::ToggleOneChannel(1);
}

// ---- Register window and frames ------------------------------------------------

TEST_F(ApuFrontEnd, RegisterWindow) {
    for (unsigned a = 0x4000; a <= 0x401F; ++a) EXPECT_EQ(APU::write8(0, uint16_t(a), uint8_t(a)), uint8_t(a));
    // Writes to $4018-$401F change nothing.
    auto play = [](bool extraWrites) {
        captured = {};
        APU::Reset();
        PlayPulse();
        if (extraWrites)
            for (unsigned a = 0x4018; a <= 0x401F; ++a) APU::write8(1, uint16_t(a), 0x00);
        Loudness();
        return captured.samples;
    };
    const std::vector<int16_t> plain = play(false);
    EXPECT_GT(plain.size(), 8000u);
    EXPECT_EQ(play(true), plain);
    // $4017 reaches the frame counter: inhibited, no frame interrupt flag.
    APU::Reset();
    APU::write8(0, 0x4017, 0x40);
    EXPECT_EQ(APU::read8(kFrame) & 0x40, 0);
    APU::write8(kFrame, 0x4017, 0x00);
    APU::RunFrame(kFrame);
    APU::RunFrame(kFrame);
    EXPECT_EQ(APU::read8(100) & 0x40, 0x40);
}

TEST_F(ApuFrontEnd, StampsFollowTheFrameDriversOverrun) {
    // A frame that ran 3 clocks over its budget: the next frame's stamps
    // start at 3, and the frame counter keeps counting CPU clocks.
    APU::write8(1001, 0x4017, 0x00);  // odd stamp: the sequence starts at 1002
    APU::RunFrame(kFrame + 3);
    int32_t flagAt = 0;
    for (int32_t stamp = 3; stamp < 5000 && !flagAt; ++stamp)
        if (APU::read8(stamp) & 0x40) flagAt = stamp;
    // 1002 + 29830 clocks after the start: 2048 clocks into the new frame.
    EXPECT_EQ(flagAt, 3 + (1002 + 29830 - (kFrame + 3)));
}

TEST_F(ApuFrontEnd, StatusReadClearsFrameFlagOnly) {
    APU::write8(0, 0x4010, 0x8F);  // interrupt at the end of the sample
    APU::write8(0, 0x4013, 0x00);
    APU::write8(0, 0x4015, 0x10);
    APU::RunFrame(kFrame);
    APU::RunFrame(kFrame);  // the frame flag is up too by now
    EXPECT_EQ(APU::read8(0) & 0xC0, 0xC0);
    EXPECT_EQ(APU::read8(1) & 0xC0, 0x80);
}

TEST_F(ApuFrontEnd, HandsOnWholeBlocksOnly) {
    std::vector<int> frameOfBlock;
    for (int frame = 1; frame <= 30; ++frame) {
        size_t before = captured.blocks.size();
        APU::RunFrame(kFrame);
        ASSERT_LE(captured.blocks.size() - before, 1u);
        if (captured.blocks.size() != before) frameOfBlock.push_back(frame);
    }
    for (unsigned n : captured.blocks) EXPECT_EQ(n, 4096u);
    // 1597.4 samples per frame: a block leaves every second or third frame.
    ASSERT_GE(frameOfBlock.size(), 10u);
    EXPECT_EQ(frameOfBlock[0], 3);
    for (size_t i = 1; i < frameOfBlock.size(); ++i) {
        int gap = frameOfBlock[i] - frameOfBlock[i - 1];
        EXPECT_TRUE(gap == 2 || gap == 3) << gap;
    }
}

TEST_F(ApuFrontEnd, ResetDropsPendingSamples) {
    APU::RunFrame(kFrame);
    APU::RunFrame(kFrame);
    APU::Reset();
    APU::RunFrame(kFrame);
    APU::RunFrame(kFrame);
    EXPECT_TRUE(captured.blocks.empty());
    APU::RunFrame(kFrame);
    EXPECT_EQ(captured.blocks.size(), 1u);
}

}  // namespace
