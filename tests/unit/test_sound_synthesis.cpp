// What comes out of the sound generator and the band-limited buffer: pitch,
// spectral purity, the output stage's shaping, and sample accounting.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <vector>

#include "core/apu/blip_buffer.h"
#include "core/apu/nes_apu.h"
#include "unit/test_sound_spectrum.h"

namespace {

constexpr double kClock = 1789773.0;
constexpr double kRate = 96000.0;
constexpr int32_t kFrame = 29781;

struct Write {
    int64_t at;  // clocks since the start of the render
    unsigned address;
    int data;
};

// Plays `writes` through a generator into a 96 kHz buffer for `seconds`,
// in frames of the given lengths (cycled), reading in blocks of `block`.
std::vector<int16_t> Render(const std::vector<Write>& writes, double seconds,
                            const std::vector<int32_t>& frames = {kFrame}, long block = 4096,
                            Blip_Buffer::OutputFilter filter = Blip_Buffer::OutputFilter::CONSOLE) {
    Blip_Buffer buffer;
    buffer.sample_rate(long(kRate));
    buffer.output_filter(filter);
    buffer.clock_rate(long(kClock));
    Nes_Apu apu;
    apu.output(&buffer);
    std::vector<int16_t> out;
    std::vector<int16_t> chunk(static_cast<size_t>(block));
    const int64_t total = int64_t(seconds * kClock);
    size_t next = 0;
    int64_t start = 0;
    for (size_t f = 0; start < total; ++f) {
        const int32_t length = frames[f % frames.size()];
        for (; next < writes.size() && writes[next].at < start + length; ++next)
            apu.write_register(int32_t(writes[next].at - start), writes[next].address, writes[next].data);
        apu.end_frame(length);
        buffer.end_frame(length);
        start += length;
        while (long n = buffer.read_samples(chunk.data(), block)) out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
    return out;
}

std::vector<Write> PulseTone(int period, int duty, int volume = 15) {
    return {{0, 0x4015, 0x01},
            {0, 0x4000, duty << 6 | 0x30 | volume},
            {0, 0x4001, 0x08},  // negate: long periods are not muted by the sweep unit
            {0, 0x4002, period & 0xFF},
            {0, 0x4003, period >> 8}};
}

std::vector<Write> TriangleTone(int period) {
    return {{0, 0x4015, 0x04}, {0, 0x4008, 0xFF}, {0, 0x400A, period & 0xFF}, {0, 0x400B, period >> 8}};
}

constexpr size_t kFftSize = 1 << 17;  // 1.37 s, 0.73 Hz per bin
constexpr size_t kSettle = 24000;     // skip the first 0.25 s

sound_test::Spectrum ToneSpectrum(const std::vector<Write>& writes,
                                  Blip_Buffer::OutputFilter filter = Blip_Buffer::OutputFilter::CONSOLE) {
    std::vector<int16_t> samples =
        Render(writes, double(kSettle + kFftSize) / kRate + 0.05, {kFrame}, 4096, filter);
    return sound_test::Analyse(samples, kSettle, kFftSize, kRate);
}

// ---- Pitch -----------------------------------------------------------------

struct PitchCase {
    const char* what;
    bool triangle;
    int period;
    double hz;  // the console's pitch: clock / (16 or 32 * (period + 1))
};
void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.what; }

class PitchTest : public ::testing::TestWithParam<PitchCase> {};

TEST_P(PitchTest, FollowsTimerPeriod) {
    const PitchCase& c = GetParam();
    auto spectrum = ToneSpectrum(c.triangle ? TriangleTone(c.period) : PulseTone(c.period, 2));
    double measured = spectrum.PeakHz(c.hz * 0.9, c.hz * 1.1);
    EXPECT_NEAR(measured, c.hz, c.hz * 0.001) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Tones, PitchTest,
                         ::testing::Values(PitchCase{"pulse A440", false, 253, 440.40},
                                           PitchCase{"triangle an octave below", true, 253, 220.20},
                                           PitchCase{"low pulse", false, 1117, 100.00},
                                           PitchCase{"high pulse", false, 40, 2728.31},
                                           PitchCase{"high triangle", true, 20, 2663.35}));

// ---- Spectral purity -------------------------------------------------------

struct PurityCase {
    const char* what;
    std::vector<Write> writes;
    double hz;
};
void PrintTo(const PurityCase& c, std::ostream* os) { *os << c.what; }

class PurityTest : public ::testing::TestWithParam<PurityCase> {};

TEST_P(PurityTest, NothingButHarmonicsInTheAudibleBand) {
    const PurityCase& c = GetParam();
    auto spectrum = ToneSpectrum(c.writes);
    double worst = sound_test::NonHarmonicDb(spectrum, c.hz, 20.0, 20000.0);
    std::printf("  %s: strongest non-harmonic content %.1f dB\n", c.what, worst);
    EXPECT_LT(worst, -60.0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Tones, PurityTest,
    ::testing::Values(PurityCase{"pulse 440 Hz, 50 %", PulseTone(253, 2), kClock / (16 * 254)},
                      PurityCase{"pulse 440 Hz, 12.5 %", PulseTone(253, 0), kClock / (16 * 254)},
                      PurityCase{"pulse 2.7 kHz, 25 %", PulseTone(40, 1), kClock / (16 * 41)},
                      PurityCase{"pulse 12.4 kHz, 50 %", PulseTone(8, 2), kClock / (16 * 9)},
                      PurityCase{"triangle 2.7 kHz", TriangleTone(20), kClock / (32 * 21)}));

// ---- Output stage ----------------------------------------------------------

// Fundamentals of 50 % pulses at several pitches, relative to 1 kHz, against
// each setting's first-order corners; and the bass the issue is about: 112 Hz
// against 1.8 kHz.
struct StageCase {
    const char* what;
    Blip_Buffer::OutputFilter filter;
    double hp1, hp2, lp;         // corners in Hz, 0 for none
};
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.what; }

class OutputStageTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(OutputStageTest, ShapesLikeItsCorners) {
    const StageCase& c = GetParam();
    auto gain = [&c](double f) {
        auto hp = [f](double fc) { return fc > 0 ? f / std::hypot(f, fc) : 1.0; };
        return hp(c.hp1) * hp(c.hp2) / (c.lp > 0 ? std::hypot(1.0, f / c.lp) : 1.0);
    };
    auto hzOf = [](int period) { return kClock / (16.0 * (period + 1)); };
    auto amplitude = [&](int period) { return ToneSpectrum(PulseTone(period, 2), c.filter).PeakLevel(hzOf(period)); };
    const int reference = 111;
    const double refAmp = amplitude(reference);
    for (int period : {2000, 1117, 253, 21, 8}) {
        double measuredDb = 20 * std::log10(amplitude(period) / refAmp);
        double expectedDb = 20 * std::log10(gain(hzOf(period)) / gain(hzOf(reference)));
        EXPECT_NEAR(measuredDb, expectedDb, 0.5) << c.what << ", " << hzOf(period) << " Hz";
    }
    // 112.0 Hz (period 998) against 1.8 kHz (period 61).
    const double bassDb = 20 * std::log10(amplitude(998) / amplitude(61));
    const double expectedBassDb = 20 * std::log10(gain(hzOf(998)) / gain(hzOf(61)));
    std::printf("  %s: 112 Hz against 1.8 kHz %.2f dB (corners: %.2f dB)\n", c.what, bassDb, expectedBassDb);
    EXPECT_NEAR(bassDb, expectedBassDb, 0.5) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, OutputStageTest,
    ::testing::Values(StageCase{"console as recorded", Blip_Buffer::OutputFilter::CONSOLE, 47, 0, 14000},
                      StageCase{"two corners", Blip_Buffer::OutputFilter::TWO_CORNER, 90, 440, 14000},
                      StageCase{"flat", Blip_Buffer::OutputFilter::FLAT, 5, 0, 0}));

TEST(SoundOutputStage, ChangingTheSettingLeavesNoOffset) {
    // A held level through the two-corner stage, then a switch to one
    // corner: the output still settles to zero.
    Blip_Buffer buffer;
    buffer.sample_rate(long(kRate));
    buffer.clock_rate(long(kClock));
    buffer.output_filter(Blip_Buffer::OutputFilter::TWO_CORNER);
    buffer.add_delta(100, 10000.0f);
    std::vector<int16_t> out(9600);
    buffer.end_frame(kFrame);
    buffer.read_samples(out.data(), long(out.size()));
    buffer.output_filter(Blip_Buffer::OutputFilter::CONSOLE);
    for (int i = 0; i < 40; ++i) {
        buffer.end_frame(kFrame);
        buffer.read_samples(out.data(), long(out.size()));
    }
    EXPECT_EQ(out.back(), 0);
}

TEST(SoundOutputStage, ReturnsToSilence) {
    // Everything sounding, then everything off: the output settles to
    // exactly zero (no offset left behind by thousands of steps).
    std::vector<Write> w = PulseTone(300, 1);
    for (Write x : TriangleTone(150)) w.push_back(x);
    w.push_back({0, 0x4015, 0x0D});
    w.push_back({0, 0x400C, 0x3A});
    w.push_back({0, 0x400E, 0x03});
    w.push_back({0, 0x400F, 0x08});
    for (int i = 0; i < 200; ++i) w.push_back({int64_t(i) * 1789, 0x4011, (i * 37) & 0x7F});
    const int64_t stop = int64_t(kClock);
    w.push_back({stop, 0x4015, 0x00});
    w.push_back({stop, 0x4011, 0x00});
    std::vector<int16_t> s = Render(w, 1.5);
    ASSERT_GT(s.size(), 140000u);
    int loudest = 0;
    for (size_t i = 1000; i < 96000; ++i) loudest = std::max(loudest, std::abs(int(s[i])));
    EXPECT_GT(loudest, 1000);
    // Triangle and pulse stop where they stand; 0.25 s later nothing is left.
    for (size_t i = 96000 + 24000; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
}

TEST(SoundOutputStage, FrameAndBlockBoundariesLeaveNoTrace) {
    // The same music rendered with different frame lengths and read in
    // different block sizes gives the same samples: frame ends and reads
    // add no clicks.
    std::vector<Write> w = PulseTone(400, 2);
    for (int i = 1; i < 40; ++i) {
        w.push_back({int64_t(i) * 17011, 0x4002, (i * 53) & 0xFF});
        w.push_back({int64_t(i) * 17011 + 5, 0x4011, (i * 29) & 0x7F});
    }
    std::vector<int16_t> a = Render(w, 0.5);
    std::vector<int16_t> b = Render(w, 0.5, {1000, 29781, 7, 12345, 29782}, 333);
    size_t n = std::min(a.size(), b.size());
    ASSERT_GT(n, 40000u);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(a[i], b[i]) << "sample " << i;
}

TEST(SoundOutputStage, HeldLevelsSettleAlikeInAnyBlockSize) {
    // Music, then the channels stop and hold what they last output (the
    // triangle mid-wave, the DMC at a direct load): the output stage decays
    // to a constant. Reading one sample at a time must give exactly what
    // reading whole blocks gives, through the decay and the long settled
    // stretch after it.
    std::vector<Write> w = PulseTone(250, 2);
    for (Write x : TriangleTone(300)) w.push_back(x);
    w.push_back({0, 0x4015, 0x05});
    w.push_back({5, 0x4011, 0x50});
    const int64_t stop = int64_t(kClock / 2) + 777;
    w.push_back({stop, 0x4008, 0x00});  // linear counter runs out: the triangle halts
    w.push_back({stop, 0x4015, 0x04});
    std::vector<int16_t> blocks = Render(w, 3.0);
    std::vector<int16_t> single = Render(w, 3.0, {kFrame}, 1);
    ASSERT_EQ(blocks.size(), single.size());
    ASSERT_GT(blocks.size(), 280000u);
    for (size_t i = 0; i < blocks.size(); ++i) ASSERT_EQ(blocks[i], single[i]) << "sample " << i;
    // The last second is settled.
    for (size_t i = blocks.size() - 96000; i < blocks.size(); ++i) ASSERT_EQ(blocks[i], blocks.back()) << i;
}

TEST(SoundOutputStage, VolumeChangeRampsInsteadOfStepping) {
    // A held DMC level is a large offset; changing the volume must not turn
    // it into a pop.
    Blip_Buffer buffer;
    buffer.sample_rate(long(kRate));
    buffer.clock_rate(long(kClock));
    Nes_Apu apu;
    apu.output(&buffer);
    apu.write_register(0, 0x4011, 0x7F);
    std::vector<int16_t> s(200000);
    long n = 0;
    for (int f = 0; f < 30; ++f) {
        if (f == 20) apu.volume(0.0);
        apu.end_frame(kFrame);
        buffer.end_frame(kFrame);
        n += buffer.read_samples(s.data() + n, long(s.size()) - n);
    }
    int first = 0, worstAfter = 0;
    for (long i = 0; i < 100; ++i) first = std::max(first, std::abs(int(s[size_t(i)])));
    for (long i = 20 * 1597 + 10; i < n; ++i) worstAfter = std::max(worstAfter, std::abs(int(s[size_t(i)])));
    EXPECT_GT(first, 10000);                // the offset appearing at power-on, for scale
    EXPECT_LT(worstAfter, first / 10);      // the ramp's remainder after the filters
}

// ---- Buffer ----------------------------------------------------------------

TEST(BlipBuffer, KernelRowsAreUnitSteps) {
    for (unsigned p = 0; p <= unsigned(Blip_Buffer::kPhases); ++p) {
        const float* row = Blip_Buffer::Kernel(p);
        double sum = 0;
        for (int k = 0; k < Blip_Buffer::kTaps; ++k) sum += row[k];
        ASSERT_NEAR(sum, 1.0, 1e-6) << "phase " << p;
    }
    // Later positions within a sample move the step's centre later.
    auto centre = [](unsigned p) {
        const float* row = Blip_Buffer::Kernel(p);
        double m = 0;
        for (int k = 0; k < Blip_Buffer::kTaps; ++k) m += k * row[k];
        return m;
    };
    EXPECT_NEAR(centre(Blip_Buffer::kPhases / 2) - centre(0), 0.5, 0.01);
}

TEST(BlipBuffer, SampleAccounting) {
    Blip_Buffer b;
    ASSERT_EQ(b.sample_rate(96000), nullptr);
    b.clock_rate(1789773);
    EXPECT_EQ(b.samples_avail(), 0);
    long read = 0;
    std::vector<int16_t> out(8192);
    for (int frame = 1; frame <= 200; ++frame) {
        b.end_frame(kFrame);
        long avail = b.samples_avail();
        long expected = long(double(frame) * kFrame * kRate / kClock) - read;
        ASSERT_NEAR(avail, expected, 1) << "frame " << frame;
        read += b.read_samples(out.data(), 1200);
        EXPECT_EQ(b.samples_avail(), avail - std::min(avail, 1200L));
    }
    // Stereo fills every other slot.
    std::vector<int16_t> stereo(20, 0x7777);
    b.end_frame(kFrame);
    EXPECT_EQ(b.read_samples(stereo.data(), 10, true), 10);
    EXPECT_EQ(stereo[1], 0x7777);
    EXPECT_EQ(stereo[19], 0x7777);
}

TEST(BlipBuffer, PartialClearContinuesTheSound) {
    // Dropping the finished samples leaves the steps in flight and the filter
    // state: what follows is what would have followed.
    std::vector<Write> w = PulseTone(200, 2);
    auto play = [&](bool clearAtFrame5) {
        Blip_Buffer buffer;
        buffer.sample_rate(long(kRate));
        buffer.clock_rate(long(kClock));
        Nes_Apu apu;
        apu.output(&buffer);
        for (const Write& x : w) apu.write_register(int32_t(x.at), x.address, x.data);
        std::vector<int16_t> out, chunk(4096);
        for (int f = 0; f < 10; ++f) {
            apu.end_frame(kFrame);
            buffer.end_frame(kFrame);
            if (clearAtFrame5 && f == 5) {
                out.resize(out.size() + size_t(buffer.samples_avail()), 0);
                buffer.clear(false);
            }
            while (long n = buffer.read_samples(chunk.data(), 4096)) out.insert(out.end(), chunk.begin(), chunk.begin() + n);
        }
        return out;
    };
    std::vector<int16_t> full = play(false), cleared = play(true);
    ASSERT_EQ(full.size(), cleared.size());
    const size_t resume = 6 * 1597 + 10;
    for (size_t i = resume; i < full.size(); ++i) ASSERT_EQ(full[i], cleared[i]) << i;
    EXPECT_EQ(cleared[resume - 100], 0);  // the dropped stretch
}

TEST(BlipBuffer, FullClearAndOutOfRangeInput) {
    Blip_Buffer b;
    EXPECT_NE(b.sample_rate(-5), nullptr);
    ASSERT_EQ(b.sample_rate(96000, 100), nullptr);  // 9600 samples
    b.clock_rate(1789773);
    b.add_delta(10, 5000.0f);
    b.add_delta(-1, 5000.0f);        // before the frame: dropped
    b.add_delta(INT32_MAX, 5000.0f); // far beyond the buffer: dropped
    b.end_frame(INT32_MAX);          // more than the buffer holds
    EXPECT_EQ(b.samples_avail(), 9600);
    std::vector<int16_t> out(20000);
    EXPECT_EQ(b.read_samples(out.data(), 20000), 9600);
    EXPECT_NE(out[10], 0);
    b.add_delta(0, 5000.0f);
    b.clear(true);
    b.end_frame(kFrame);
    long n = b.read_samples(out.data(), 20000);
    EXPECT_GT(n, 0);
    for (long i = 0; i < n; ++i) ASSERT_EQ(out[size_t(i)], 0);
}

}  // namespace
