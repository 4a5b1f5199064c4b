// The cartridges' sound chips: pitch, level against a console pulse, the
// MMC5's PCM modes and interrupt, the 5B's envelope and amplifier, and the
// chips' saved state.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "core/apu/apu.h"
#include "core/apu/chips/mmc5_sound.h"
#include "core/apu/chips/sunsoft5b_sound.h"
#include "core/cpu/cpu.h"
#include "core/machine/host.h"
#include "unit/helpers.h"

namespace {

// Every level change a chip reports, with its time.
struct Recorder : APU::SoundOutput {
    struct Change {
        int32_t time;
        float level;
    };
    std::vector<Change> changes;
    void Level(int32_t time, float level) override { changes.push_back({time, level}); }
    float Last() const { return changes.empty() ? 0.0f : changes.back().level; }
    // Times at which the level rose from `low` or below.
    std::vector<int32_t> Rises(float low = 0.0f) const {
        std::vector<int32_t> at;
        float before = 0.0f;
        for (const Change& c : changes) {
            if (std::fabs(before) <= low && std::fabs(c.level) > low) at.push_back(c.time);
            before = c.level;
        }
        return at;
    }
};

// Runs a chip for `clocks` from its present time, in one frame. The
// machine stands at the start of a frame (the sound unit's time 0), so the
// chip's accesses are stamped 0.
void RunChip(APU::SoundChip& chip, int32_t clocks) { chip.EndFrame(clocks); }

class SoundChips : public ::testing::Test {
protected:
    void SetUp() override {
        CPU::timingCycle = double(CPU::kFrameCycles);
        APU::Reset();
        ASSERT_EQ(APU::SoundTimeNow(), 0);
    }
};

// ---- Pitch -------------------------------------------------------------------

TEST_F(SoundChips, PitchFollowsThePeriod) {
    // MMC5 pulse: the console's formula, 16 x (period + 1) clocks a cycle,
    // and no muting below period 8.
    for (int period : {253, 4}) {
        APU::Mmc5Sound chip;
        Recorder out;
        chip.Connect(&out);
        chip.Write(0x5015, 0x01);
        chip.Write(0x5000, 0xBF);
        chip.Write(0x5002, uint8_t(period));
        chip.Write(0x5003, 0x00);
        RunChip(chip, 20 * 16 * (period + 1));
        const std::vector<int32_t> rises = out.Rises();
        ASSERT_GE(rises.size(), 10u) << "period " << period;
        EXPECT_EQ(rises[9] - rises[1], 8 * 16 * (period + 1)) << "period " << period;
    }
    // 5B square: 32 x period clocks a cycle.
    APU::Sunsoft5bSound chip;
    Recorder out;
    chip.Connect(&out);
    auto reg = [&](int r, int v) {
        chip.Write(0xC000, uint8_t(r));
        chip.Write(0xE000, uint8_t(v));
    };
    reg(0, 100);
    reg(1, 0);
    reg(7, 0x3E);  // A's square on, all noise off
    reg(8, 12);
    RunChip(chip, 20 * 3200);
    const std::vector<int32_t> rises = out.Rises();
    ASSERT_GE(rises.size(), 10u);
    EXPECT_EQ(rises[9] - rises[1], 8 * 3200);
}

// ---- Level against a console pulse -------------------------------------------

double Rms(const std::vector<int16_t>& s, size_t from) {
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(s.size() - from));
}

std::vector<int16_t> captured;
void Capture(const int16_t* samples, unsigned count) { captured.insert(captured.end(), samples, samples + count); }

// The RMS of 24 frames of a 440 Hz 50 % tone: the console's first pulse, or
// what `play` starts on the chip.
template <typename Play>
double ToneRms(APU::SoundChip* chip, Play play) {
    captured.clear();
    const Host::SamplesHook old = Host::outputSamples;
    Host::outputSamples = Capture;
    APU::Init();
    APU::SetVolume(1.0f);
    APU::ConnectChip(chip);
    APU::Reset();
    if (chip) {
        play();
    } else {
        APU::write8(0, 0x4015, 0x01);
        APU::write8(0, 0x4000, 0xBF);
        APU::write8(0, 0x4001, 0x08);
        APU::write8(0, 0x4002, 0xFD);
        APU::write8(0, 0x4003, 0x00);
    }
    for (int f = 0; f < 24; ++f) APU::RunFrame(29781);
    APU::ConnectChip(nullptr);
    Host::outputSamples = old;
    return Rms(captured, 20000);
}

TEST_F(SoundChips, LevelsAgainstAConsolePulse) {
    const double console = ToneRms(nullptr, [] {});
    ASSERT_GT(console, 1000);
    APU::Mmc5Sound mmc5;
    const double pulse = ToneRms(&mmc5, [&] {
        mmc5.Write(0x5015, 0x01);
        mmc5.Write(0x5000, 0xBF);
        mmc5.Write(0x5002, 0xFD);
        mmc5.Write(0x5003, 0x00);
    });
    // The same tone at the same level (the survey: equal to the console's).
    EXPECT_NEAR(pulse / console, 1.0, 0.01);
    // 5B at volume 12, the same pitch (32 x 127 clocks against 16 x 254):
    // a console pulse, less the amplifier's slight compression.
    APU::Sunsoft5bSound fiveB;
    const double square = ToneRms(&fiveB, [&] {
        for (auto [r, v] : {std::pair{0, 127}, {1, 0}, {7, 0x3E}, {8, 12}}) {
            fiveB.Write(0xC000, uint8_t(r));
            fiveB.Write(0xE000, uint8_t(v));
        }
    });
    EXPECT_NEAR(20 * std::log10(square / console), 0.0, 0.25);
    std::printf("  MMC5 pulse %.2f dB, 5B volume 12 %.2f dB against a console pulse\n",
                20 * std::log10(pulse / console), 20 * std::log10(square / console));
}

// ---- MMC5 PCM ----------------------------------------------------------------

TEST_F(SoundChips, Mmc5PcmWriteModeAndInterrupt) {
    APU::Mmc5Sound chip;
    Recorder out;
    chip.Connect(&out);
    chip.Write(0x5011, 0x80);
    EXPECT_EQ(chip.PcmLevel(), 0x80);
    EXPECT_NEAR(out.Last(), -0x80 * 2.0f / 255.0f, 1e-6);
    // $00 leaves the level and trips the interrupt, seen only when enabled.
    chip.Write(0x5011, 0x00);
    EXPECT_EQ(chip.PcmLevel(), 0x80);
    EXPECT_FALSE(chip.IrqLine());
    chip.Write(0x5010, 0x80);
    EXPECT_TRUE(chip.IrqLine());
    EXPECT_EQ(chip.Read(0x5010), 0x80);  // and the read acknowledges it
    EXPECT_FALSE(chip.IrqLine());
    EXPECT_EQ(chip.Read(0x5010), 0x00);
    // Reads feed nothing in write mode; writes nothing in read mode.
    chip.CpuRead(0x8000, 0x33);
    EXPECT_EQ(chip.PcmLevel(), 0x80);
    chip.Write(0x5010, 0x01);
    chip.Write(0x5011, 0x44);
    EXPECT_EQ(chip.PcmLevel(), 0x80);
}

TEST_F(SoundChips, Mmc5PcmReadModeThroughTheBoard) {
    testing_rom::Rom rom(2, 1, 5);
    // A $00 at offset $10 of every 8 KB bank, whatever the banking; NOPs elsewhere.
    for (size_t bank = 0; bank < rom.prgSize() / 8192; ++bank) rom.Prg(bank * 8192 + 0x10) = 0x00;
    testing_rom::PowerOn(rom);
    Mapper* board = Cartridge::GetMapper();
    ASSERT_EQ(APU::ConnectedChip(), board->Sound());
    auto& chip = static_cast<APU::Mmc5Sound&>(*board->Sound());
    board->write8(0x5010, 0x81);  // read mode, interrupt on
    // $C000 up does not feed the PCM; $8000-$BFFF do.
    EXPECT_EQ(board->read8(0xC001), 0xEA);
    EXPECT_EQ(chip.PcmLevel(), 0x00);
    EXPECT_EQ(board->read8(0xA001), 0xEA);
    EXPECT_EQ(chip.PcmLevel(), 0xEA);
    EXPECT_FALSE(CPU::irqFlag);
    // A $00 holds the level and raises the IRQ line until $5010 is read.
    EXPECT_EQ(board->read8(0x8010), 0x00);
    EXPECT_EQ(chip.PcmLevel(), 0xEA);
    EXPECT_TRUE(CPU::irqFlag);
    EXPECT_EQ(board->read8(0x5010), 0x81);
    EXPECT_FALSE(CPU::irqFlag);
    // The scanline interrupt's acknowledge leaves a pending PCM interrupt up.
    board->read8(0x8010);
    board->read8(0x5204);
    EXPECT_TRUE(CPU::irqFlag);
}

// ---- 5B envelope and amplifier -------------------------------------------------

struct EnvelopeCase {
    const char* what;
    int shape;
    std::vector<int> levels;  // at steps 0, 31, 32, 63, 64
};
void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.what; }

class EnvelopeShapes : public SoundChips, public ::testing::WithParamInterface<EnvelopeCase> {};

TEST_P(EnvelopeShapes, RampThenTheShapesEnd) {
    const EnvelopeCase& c = GetParam();
    APU::Sunsoft5bSound chip;
    auto reg = [&](int r, int v) {
        chip.Write(0xC000, uint8_t(r));
        chip.Write(0xE000, uint8_t(v));
    };
    reg(11, 2);  // 32 clocks a step
    reg(12, 0);
    reg(13, c.shape);
    std::vector<int> levels;
    int done = 0;
    for (int step : {0, 31, 32, 63, 64}) {
        RunChip(chip, (step - done) * 32);
        done = step;
        levels.push_back(chip.EnvelopeLevel());
    }
    EXPECT_EQ(levels, c.levels) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EnvelopeShapes,
    ::testing::Values(EnvelopeCase{"down, then 0", 0x09, {31, 0, 0, 0, 0}},
                      EnvelopeCase{"up, then 0", 0x04, {0, 31, 0, 0, 0}},
                      EnvelopeCase{"saw down", 0x08, {31, 0, 31, 0, 31}},
                      EnvelopeCase{"triangle", 0x0E, {0, 31, 31, 0, 0}},
                      EnvelopeCase{"down, then held high", 0x0B, {31, 0, 31, 31, 31}},
                      EnvelopeCase{"up, then held", 0x0D, {0, 31, 31, 31, 31}}));

TEST_F(SoundChips, FiveBVolumeStepsAndClipping) {
    // 3 dB a volume step, 1.5 dB an envelope step.
    using Chip = APU::Sunsoft5bSound;
    EXPECT_NEAR(20 * std::log10(Chip::Amplitude(31) / Chip::Amplitude(29)), 3.0, 1e-4);
    EXPECT_NEAR(20 * std::log10(Chip::Amplitude(20) / Chip::Amplitude(19)), 1.5, 1e-4);
    EXPECT_EQ(Chip::Amplitude(0), 0.0f);
    // The amplifier: nearly linear for one channel, three full channels
    // flattened, never past its ceiling.
    const float one = Chip::Amplitude(31), three = 3 * one;
    EXPECT_GT(Chip::Amplifier(one) / one, 0.93f);
    EXPECT_LT(Chip::Amplifier(three) / three, 0.7f);
    EXPECT_LE(Chip::Amplifier(100.0f), Chip::kClip);
    EXPECT_GT(Chip::Amplifier(three), Chip::Amplifier(2 * one));
}

// ---- State -------------------------------------------------------------------

template <typename Chip>
void StateRoundTrip(Chip& chip, std::initializer_list<std::pair<uint16_t, uint8_t>> writes) {
    for (auto [a, v] : writes) chip.Write(a, v);
    RunChip(chip, 12345);
    std::vector<uint8_t> saved;
    chip.Save(saved);
    Chip other;
    ASSERT_TRUE(other.Load(saved.data(), saved.size()));
    std::vector<uint8_t> again;
    other.Save(again);
    EXPECT_EQ(again, saved);
    // Cut short, too long, or a newer version: refused, nothing changed.
    std::vector<uint8_t> before;
    Chip fresh;
    fresh.Save(before);
    EXPECT_FALSE(fresh.Load(saved.data(), saved.size() - 1));
    std::vector<uint8_t> longer = saved;
    longer.push_back(0);
    EXPECT_FALSE(fresh.Load(longer.data(), longer.size()));
    std::vector<uint8_t> newer = saved;
    newer[0] = 99;
    EXPECT_FALSE(fresh.Load(newer.data(), newer.size()));
    std::vector<uint8_t> after;
    fresh.Save(after);
    EXPECT_EQ(after, before);
}

TEST_F(SoundChips, StateRoundTripsAndRefusesDamage) {
    APU::Mmc5Sound mmc5;
    StateRoundTrip(mmc5, {{0x5015, 0x03}, {0x5000, 0x9F}, {0x5002, 0x40}, {0x5003, 0x08}, {0x5011, 0x77}});
    APU::Sunsoft5bSound fiveB;
    StateRoundTrip(fiveB, {{0xC000, 0}, {0xE000, 50}, {0xC000, 7}, {0xE000, 0x30}, {0xC000, 13}, {0xE000, 0x0E}});
}

}  // namespace
