// The sound generator's registers and counters, observed clock by clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <ostream>
#include <vector>

#include "core/apu/nes_apu.h"

namespace {

constexpr int kPulse1 = 0, kPulse2 = 1, kTriangle = 2, kNoise = 3, kDmc = 4;

struct SampleMemory {
    std::vector<unsigned> fetched;
    int value = 0x55;
    static int Read(void* user, unsigned address) {
        auto* self = static_cast<SampleMemory*>(user);
        self->fetched.push_back(address);
        return self->value;
    }
};

class ApuTest : public ::testing::Test {
protected:
    Nes_Apu apu;
    SampleMemory memory;
    int32_t now = 0;

    void SetUp() override { apu.dmc_reader(SampleMemory::Read, &memory); }
    void W(int32_t t, unsigned address, int data) {
        apu.write_register(t, address, data);
        now = t;
    }
    int Status(int32_t t) {
        now = t;
        return apu.read_status(t);
    }
    // Steps clock by clock through (from, to] and calls probe after each.
    void Step(int32_t from, int32_t to, const std::function<void(int32_t, int)>& probe) {
        for (int32_t t = from + 1; t <= to; ++t) probe(t, Status(t));
    }
    // One quarter and half frame clock, made by a five-step $4017 write.
    void FrameClock() {
        int32_t t = now + 2;
        W(t, 0x4017, 0x80);
        Status(t + 4);
    }
    std::vector<int> LevelsOver(int osc, int32_t span) {
        std::vector<int> levels;
        int32_t start = now;
        Step(start, start + span, [&](int32_t, int) { levels.push_back(apu.osc_level(osc)); });
        return levels;
    }
};

// ---- Length counters -------------------------------------------------------

TEST_F(ApuTest, LengthTableLoadsThroughEveryChannel) {
    const int table[32] = {10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
                           12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};
    const unsigned loadRegister[4] = {0x4003, 0x4007, 0x400B, 0x400F};
    W(0, 0x4015, 0x0F);
    for (int osc = 0; osc < 4; ++osc) {
        for (int index = 0; index < 32; ++index) {
            W(now + 1, loadRegister[osc], index << 3 | 7);
            EXPECT_EQ(apu.osc_length(osc), table[index]) << "channel " << osc << " index " << index;
        }
    }
    EXPECT_EQ(Status(now + 1) & 0x0F, 0x0F);
}

TEST_F(ApuTest, DisabledChannelIgnoresLoadsAndEnableBitClearsCounter) {
    W(0, 0x4015, 0x0F);
    for (unsigned reg : {0x4003u, 0x4007u, 0x400Bu, 0x400Fu}) W(1, reg, 0x08);
    EXPECT_EQ(Status(2) & 0x1F, 0x0F);
    W(3, 0x4015, 0x05);  // pulse 2 and noise off
    EXPECT_EQ(Status(4) & 0x1F, 0x05);
    EXPECT_EQ(apu.osc_length(kPulse2), 0);
    W(5, 0x4007, 0x08);  // still disabled: no load
    EXPECT_EQ(apu.osc_length(kPulse2), 0);
    EXPECT_EQ(Status(6) & 0x1F, 0x05);
}

TEST_F(ApuTest, HaltStopsLengthCounting) {
    W(0, 0x4015, 0x0F);
    W(1, 0x4000, 0x20);  // pulse 1 halted
    W(1, 0x4004, 0x00);
    W(1, 0x4008, 0x80);  // triangle halted (control flag)
    W(1, 0x400C, 0x00);
    for (unsigned reg : {0x4003u, 0x4007u, 0x400Bu, 0x400Fu}) W(2, reg, 0x18);  // length 2
    for (int i = 0; i < 2; ++i) FrameClock();
    EXPECT_EQ(apu.osc_length(kPulse1), 2);
    EXPECT_EQ(apu.osc_length(kPulse2), 0);
    EXPECT_EQ(apu.osc_length(kTriangle), 2);
    EXPECT_EQ(apu.osc_length(kNoise), 0);
    EXPECT_EQ(Status(now + 1) & 0x0F, 0x05);
}

// Writes just before a length clock. The $4017 write at 11 starts the
// sequence at 12, so the first half-frame clock is at 12 + 14915.
constexpr int32_t kHalfClock = 12 + 14915;

struct LengthRace {
    const char* what;
    int initialHalt;       // $4000 before
    bool clearFirst;       // length counter cleared through $4015 first
    unsigned reg;          // register written in the race
    int value;
    int32_t before;        // clocks before the length clock
    int expectedLength;    // just after the length clock
};
void PrintTo(const LengthRace& c, std::ostream* os) { *os << c.what; }

class LengthRaceTest : public ApuTest, public ::testing::WithParamInterface<LengthRace> {};

TEST_P(LengthRaceTest, WriteMeetsLengthClock) {
    const LengthRace& c = GetParam();
    W(0, 0x4015, 0x01);
    W(1, 0x4000, c.initialHalt);
    W(2, 0x4003, 0x38);  // length 6
    if (c.clearFirst) {
        W(3, 0x4015, 0x00);
        W(4, 0x4015, 0x01);
    }
    W(11, 0x4017, 0x00);
    W(kHalfClock - c.before, c.reg, c.value);
    Status(kHalfClock + 1);
    EXPECT_EQ(apu.osc_length(kPulse1), c.expectedLength) << c.what;
}

// A write takes effect one clock after its stamp: one stamped just before
// the clock meets it.
INSTANTIATE_TEST_SUITE_P(
    Timing, LengthRaceTest,
    ::testing::Values(
        LengthRace{"halt set two clocks early: not clocked", 0x10, false, 0x4000, 0x30, 2, 6},
        LengthRace{"halt set meeting the clock: clocked", 0x10, false, 0x4000, 0x30, 1, 5},
        LengthRace{"halt cleared two clocks early: clocked", 0x30, false, 0x4000, 0x10, 2, 5},
        LengthRace{"halt cleared meeting the clock: not clocked", 0x30, false, 0x4000, 0x10, 1, 6},
        LengthRace{"reload two clocks early: reloaded, then clocked", 0x10, false, 0x4003, 0x08, 2,
                   253},
        LengthRace{"reload meeting the clock of a running counter: lost", 0x10, false, 0x4003, 0x08,
                   1, 5},
        LengthRace{"reload meeting the clock of a stopped counter: loaded, not clocked", 0x10, true,
                   0x4003, 0x08, 1, 254},
        LengthRace{"reload of a halted counter meeting the clock: loaded", 0x30, false, 0x4003,
                   0x08, 1, 254}));

// ---- Frame sequencer -------------------------------------------------------

struct SequencerCase {
    const char* what;
    int write;      // $4017 value, or -1 for none (the power-on sequence)
    int32_t at;     // time stamp of the write; the sequence starts 1 clock
                    // later, 2 when the stamp is even
    std::vector<int32_t> quarters, halves, irqs;  // absolute clocks, up to 60000
};
void PrintTo(const SequencerCase& c, std::ostream* os) { *os << c.what; }

class SequencerTest : public ApuTest, public ::testing::WithParamInterface<SequencerCase> {};

TEST_P(SequencerTest, StepsAtConsoleClocks) {
    const SequencerCase& c = GetParam();
    // Quarter frames show as the looping envelope's decay, half frames as
    // length decrements, the interrupt flag in the status read.
    W(0, 0x4015, 0x03);
    W(0, 0x4000, 0x20);  // loop envelope with period 0: -1 per quarter frame
    W(0, 0x4003, 0x00);
    W(0, 0x4004, 0x00);  // not halted
    W(0, 0x4007, 0x08);  // length 254
    if (c.write >= 0) W(c.at, 0x4017, c.write);
    std::vector<int32_t> quarters, halves, irqs;
    int envelope = apu.osc_envelope(kPulse1), length = apu.osc_length(kPulse2);
    Step(now, 60000, [&](int32_t t, int status) {
        if (apu.osc_envelope(kPulse1) != envelope) quarters.push_back(t);
        if (apu.osc_length(kPulse2) != length) halves.push_back(t);
        if (status & 0x40) irqs.push_back(t);
        envelope = apu.osc_envelope(kPulse1);
        length = apu.osc_length(kPulse2);
    });
    EXPECT_EQ(quarters, c.quarters) << c.what;
    EXPECT_EQ(halves, c.halves) << c.what;
    EXPECT_EQ(irqs, c.irqs) << c.what;
}

// The clocks of `offsets` after `base`, up to 60000.
std::vector<int32_t> Offset(int32_t base, std::vector<int32_t> offsets) {
    std::vector<int32_t> v;
    for (int32_t t : offsets)
        if (base + t <= 60000) v.push_back(base + t);
    return v;
}

// Clocks after the sequence starts, two passes of each sequence.
const std::vector<int32_t> kFourStepQuarters = {7459,  14915, 22373, 29831,
                                                37289, 44745, 52203, 59661};
const std::vector<int32_t> kFourStepHalves = {14915, 29831, 44745, 59661};
const std::vector<int32_t> kFourStepIrqs = {29830, 29831, 29832, 59660, 59661, 59662};
const std::vector<int32_t> kFiveStepQuarters = {1, 7459, 14915, 22373, 37283, 44741, 52197, 59655};
const std::vector<int32_t> kFiveStepHalves = {1, 14915, 37283, 52197};

INSTANTIATE_TEST_SUITE_P(
    Modes, SequencerTest,
    ::testing::Values(
        SequencerCase{"four-step, odd write", 0x00, 101, Offset(102, kFourStepQuarters),
                      Offset(102, kFourStepHalves), Offset(102, kFourStepIrqs)},
        SequencerCase{"four-step, even write waits a clock more", 0x00, 102,
                      Offset(104, kFourStepQuarters), Offset(104, kFourStepHalves),
                      Offset(104, kFourStepIrqs)},
        SequencerCase{"four-step, interrupt inhibited", 0x40, 101, Offset(102, kFourStepQuarters),
                      Offset(102, kFourStepHalves), {}},
        SequencerCase{"five-step clocks at once and never interrupts", 0x80, 101,
                      Offset(102, kFiveStepQuarters), Offset(102, kFiveStepHalves), {}},
        SequencerCase{"five-step, even write", 0xC0, 32, Offset(34, kFiveStepQuarters),
                      Offset(34, kFiveStepHalves), {}},
        SequencerCase{"power-on: as if $00 was written ten clocks before time 0", -1, 0,
                      Offset(-8, kFourStepQuarters), Offset(-8, kFourStepHalves),
                      Offset(-8, kFourStepIrqs)}));

TEST_F(ApuTest, FrameInterruptFlagClearing) {
    W(0, 0x4017, 0x00);
    Status(29829);
    // Raised at 29830..29832 and not read yet: a $4017 write without bit 6
    // keeps it, the status read returns and clears it.
    W(29840, 0x4017, 0x00);
    EXPECT_TRUE(Status(29841) & 0x40);
    EXPECT_FALSE(Status(29842) & 0x40);
    // A write with bit 6 clears it.
    Status(29840 + 29829);
    W(29840 + 29835, 0x4017, 0x40);
    EXPECT_FALSE(Status(29840 + 29836) & 0x40);
}

TEST_F(ApuTest, FrameCountsCarryAcrossFrameEnds) {
    // The same sequence split into frames of odd lengths: the parity of the
    // clock and the pending steps carry over.
    W(1, 0x4017, 0x00);  // odd: begins at 2
    std::vector<int32_t> irqs;
    int32_t base = 0;
    for (int frame = 0; frame < 3; ++frame) {
        const int32_t length = 29781 + (frame & 1);
        for (int32_t t = 1; t <= length; ++t)
            if (apu.read_status(t) & 0x40) irqs.push_back(base + t);
        apu.end_frame(length);
        base += length;
    }
    EXPECT_EQ(irqs, Offset(2, {29830, 29831, 29832, 59660, 59661, 59662}));
    // Parity is that of the whole run: after a frame of 29781 clocks, time 1
    // is the even clock 29782 and the write waits the extra clock.
    Nes_Apu second;
    second.end_frame(29781);
    second.write_register(1, 0x4017, 0x00);
    int32_t firstIrq = 0;
    for (int32_t t = 2; t < 40000 && !firstIrq; ++t)
        if (second.read_status(t) & 0x40) firstIrq = t;
    EXPECT_EQ(firstIrq, 3 + 29830);
}

// ---- Envelope, linear counter, sweep ---------------------------------------

struct EnvelopeCase {
    const char* what;
    unsigned reg;   // $4000 or $400C
    int value;
    std::vector<int> outputs;  // after the first frame clocks
};
void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.what; }

class EnvelopeTest : public ApuTest, public ::testing::WithParamInterface<EnvelopeCase> {};

TEST_P(EnvelopeTest, DecaysPerQuarterFrame) {
    const EnvelopeCase& c = GetParam();
    const int osc = c.reg == 0x4000 ? kPulse1 : kNoise;
    W(0, 0x4015, 0x0F);
    W(0, c.reg, c.value);
    W(0, c.reg + 3, 0x08);  // restart the envelope, length 254
    std::vector<int> outputs;
    for (size_t i = 0; i < c.outputs.size(); ++i) {
        FrameClock();
        outputs.push_back(apu.osc_envelope(osc));
    }
    EXPECT_EQ(outputs, c.outputs) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeTest,
    ::testing::Values(
        EnvelopeCase{"period 0 decays to 0 and stays", 0x4000, 0x00,
                     {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}},
        EnvelopeCase{"period 0 with loop wraps", 0x4000, 0x20,
                     {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14}},
        EnvelopeCase{"period 2 holds each level three clocks", 0x4000, 0x02,
                     {15, 15, 15, 14, 14, 14, 13, 13, 13, 12}},
        EnvelopeCase{"constant volume ignores the clocks", 0x4000, 0x19, {9, 9, 9, 9}},
        EnvelopeCase{"noise uses the same envelope", 0x400C, 0x01, {15, 15, 14, 14, 13}}));

TEST_F(ApuTest, TriangleLinearCounter) {
    W(0, 0x4015, 0x04);
    W(0, 0x4008, 0x03);  // control clear, reload value 3
    W(0, 0x400A, 0x40);
    W(0, 0x400B, 0x08);
    std::vector<int> linear;
    for (int i = 0; i < 6; ++i) {
        FrameClock();
        linear.push_back(apu.osc_envelope(kTriangle));
    }
    EXPECT_EQ(linear, (std::vector<int>{3, 2, 1, 0, 0, 0}));
    // Stopped by the linear counter: the sequence (and level) stands still.
    std::vector<int> levels = LevelsOver(kTriangle, 2000);
    EXPECT_EQ(std::count(levels.begin(), levels.end(), levels.front()), long(levels.size()));

    // Control set: reloaded on every quarter frame.
    W(now + 1, 0x4008, 0x83);
    W(now + 1, 0x400B, 0x08);
    linear.clear();
    for (int i = 0; i < 4; ++i) {
        FrameClock();
        linear.push_back(apu.osc_envelope(kTriangle));
    }
    EXPECT_EQ(linear, (std::vector<int>{3, 3, 3, 3}));
    levels = LevelsOver(kTriangle, 4000);
    EXPECT_GT(std::count(levels.begin(), levels.end(), 15), 0);
    EXPECT_GT(std::count(levels.begin(), levels.end(), 0), 0);
}

// After a $4003/$4007 write the sequence starts where the console's does:
// 12.5 % plays 0 1 0 0 0 0 0 0, not a rotation of it. The levels are taken
// clock by clock and cut into timer steps (the write falls anywhere in the
// first one).
TEST_F(ApuTest, PulseSequenceStartsAtTheConsolesStepAfterTheHighWrite) {
    const std::vector<int> expected[4] = {{0, 1, 0, 0, 0, 0, 0, 0},
                                          {0, 1, 1, 0, 0, 0, 0, 0},
                                          {0, 1, 1, 1, 1, 0, 0, 0},
                                          {1, 0, 0, 1, 1, 1, 1, 1}};
    constexpr int kPeriod = 0x40, kStep = 2 * (kPeriod + 1);
    for (int osc : {kPulse1, kPulse2}) {
        const unsigned base = 0x4000 + 4 * unsigned(osc);
        for (int duty = 0; duty < 4; ++duty) {
            W(now + 1, 0x4015, 0x03);
            W(now + 1, base, duty << 6 | 0x3F);  // halted, constant volume 15
            W(now + 1, base + 1, 0x00);
            W(now + 1, base + 2, kPeriod);
            W(now + 1 + 37 * duty, base + 3, 0x00);  // a different phase of the timer each time
            std::vector<int> levels = {apu.osc_level(osc)};
            for (int level : LevelsOver(osc, 9 * kStep)) levels.push_back(level);
            std::vector<int> steps;
            for (size_t i = 0; i < levels.size() && steps.size() < 8;) {
                size_t j = i;
                while (j < levels.size() && levels[j] == levels[i]) ++j;
                const size_t run = j - i;
                // The first run holds the partial first step.
                const size_t count = i == 0 ? (run + kStep - 1) / kStep : run / kStep;
                ASSERT_TRUE(i == 0 || run % kStep == 0) << "a step of " << run << " clocks";
                for (size_t k = 0; k < count; ++k) steps.push_back(levels[i] ? 1 : 0);
                i = j;
            }
            steps.resize(8);
            EXPECT_EQ(steps, expected[duty]) << "pulse " << osc + 1 << ", duty " << duty;
        }
    }
}

struct SweepCase {
    const char* what;
    int osc;
    int period;
    int sweep;       // $4001 / $4005
    int afterClock;  // period after one half frame
    bool muted;
};
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.what; }

class SweepTest : public ApuTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepTest, TargetAndMuting) {
    const SweepCase& c = GetParam();
    const unsigned base = 0x4000 + 4 * unsigned(c.osc);
    W(0, 0x4015, 0x03);
    W(0, base, 0xBF);  // 50 % duty, halted, constant volume 15
    W(0, base + 1, c.sweep);
    W(0, base + 2, c.period & 0xFF);
    W(0, base + 3, c.period >> 8);
    std::vector<int> levels = LevelsOver(c.osc, 16 * (c.period + 1) + 16);
    bool audible = std::count(levels.begin(), levels.end(), 15) > 0;
    EXPECT_EQ(audible, !c.muted) << c.what;
    FrameClock();
    EXPECT_EQ(apu.osc_period(c.osc), c.afterClock) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepTest,
    ::testing::Values(
        SweepCase{"pulse 1 negates with one's complement", kPulse1, 0x100, 0x89, 0x7F, false},
        SweepCase{"pulse 2 negates with two's complement", kPulse2, 0x100, 0x89, 0x80, false},
        SweepCase{"adding sweep", kPulse1, 0x100, 0x81, 0x180, false},
        SweepCase{"target beyond $7FF mutes and holds", kPulse1, 0x600, 0x81, 0x600, true},
        SweepCase{"disabled sweep with shift 0 still mutes from $400", kPulse2, 0x400, 0x00, 0x400,
                  true},
        SweepCase{"just below the limit plays", kPulse1, 0x3FF, 0x00, 0x3FF, false},
        SweepCase{"period below 8 is muted", kPulse1, 7, 0x00, 7, true},
        SweepCase{"period 8 plays", kPulse2, 8, 0x00, 8, false},
        SweepCase{"shift 0 never changes the period", kPulse2, 0x100, 0x80, 0x100, false}));

TEST_F(ApuTest, SweepDividerPeriod) {
    W(0, 0x4015, 0x01);
    W(0, 0x4000, 0x30);
    W(0, 0x4001, 0xA3);  // enabled, divider period 2, add, shift 3
    W(0, 0x4002, 0x00);
    W(0, 0x4003, 0x01);  // period $100
    std::vector<int> periods;
    for (int i = 0; i < 7; ++i) {
        FrameClock();
        periods.push_back(apu.osc_period(kPulse1));
    }
    EXPECT_EQ(periods, (std::vector<int>{0x120, 0x120, 0x120, 0x144, 0x144, 0x144, 0x16C}));
}

// ---- Noise -----------------------------------------------------------------

TEST_F(ApuTest, NoisePeriodsAndShortSequence) {
    const int periods[16] = {4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068};
    for (int index = 0; index < 16; ++index) {
        Nes_Apu noise;
        noise.write_register(0, 0x4015, 0x08);
        noise.write_register(0, 0x400C, 0x3F);
        noise.write_register(0, 0x400E, 0x80 | index);  // short mode: period 93 steps
        noise.write_register(0, 0x400F, 0x08);
        const int32_t cycle = 93 * periods[index];
        std::vector<uint8_t> levels;
        for (int32_t t = 1; t <= 2 * cycle; ++t) {
            noise.read_status(t);
            levels.push_back(uint8_t(noise.osc_level(kNoise)));
        }
        // Level changes fall on whole periods; some are one period apart.
        int32_t last = 0, shortest = INT32_MAX;
        bool aligned = true;
        for (int32_t t = 1; t < int32_t(levels.size()); ++t) {
            if (levels[t] == levels[t - 1]) continue;
            if (last) shortest = std::min(shortest, t - last);
            aligned &= (t - last) % periods[index] == 0 || !last;
            last = t;
        }
        EXPECT_TRUE(aligned) << "index " << index;
        EXPECT_EQ(shortest, periods[index]) << "index " << index;
        // The short sequence repeats after 93 steps.
        bool repeats = true;
        for (int32_t t = 0; t < cycle; ++t) repeats &= levels[t] == levels[t + cycle];
        EXPECT_TRUE(repeats) << "index " << index;
        bool shorter = true;
        for (int32_t t = 0; t < cycle; ++t) shorter &= levels[t] == levels[t + cycle / 3];
        EXPECT_FALSE(shorter) << "index " << index;
    }
}

TEST_F(ApuTest, NoiseRunsAlikeInLongAndShortSpans) {
    // The shift register runs through ticks that leave the output as it is
    // in one go; that must not change what is heard, nor let it run past a
    // write that changes the period or the mode. One generator is read every
    // clock, the other only every 997 clocks.
    for (int mode : {0x00, 0x80}) {
        for (int index : {0, 3, 9}) {
            Nes_Apu clockwise, coarse;
            std::vector<int> fine, sparse;
            for (Nes_Apu* apu : {&clockwise, &coarse}) {
                apu->write_register(0, 0x4015, 0x08);
                apu->write_register(0, 0x400C, 0x3F);
                apu->write_register(0, 0x400E, mode | index);
                apu->write_register(0, 0x400F, 0x08);
            }
            for (int32_t t = 1; t <= 60000; ++t) {
                clockwise.read_status(t);
                if (t % 997 == 0) {
                    coarse.read_status(t);
                    fine.push_back(clockwise.osc_level(kNoise));
                    sparse.push_back(coarse.osc_level(kNoise));
                }
                if (t == 30011)
                    for (Nes_Apu* apu : {&clockwise, &coarse}) apu->write_register(t, 0x400E, (mode ^ 0x80) | (index + 1));
            }
            EXPECT_EQ(fine, sparse) << "mode " << mode << " period index " << index;
            EXPECT_NE(std::count(fine.begin(), fine.end(), 0), int(fine.size())) << "the noise sounds";
        }
    }
}

// ---- Sample channel --------------------------------------------------------

TEST_F(ApuTest, DmcRatesTable) {
    const int rates[16] = {428, 380, 340, 320, 286, 254, 226, 214, 190, 160, 142, 128, 106, 84, 72, 54};
    for (int index = 0; index < 16; ++index) {
        Nes_Apu dmc;
        SampleMemory mem;
        dmc.dmc_reader(SampleMemory::Read, &mem);
        dmc.write_register(0, 0x4010, 0x40 | index);  // loop
        dmc.write_register(0, 0x4013, 0x00);           // one byte
        dmc.write_register(0, 0x4015, 0x10);
        std::vector<int32_t> fetchTimes;
        for (int32_t t = 1; fetchTimes.size() < 4; ++t) {
            size_t before = mem.fetched.size();
            dmc.read_status(t);
            if (mem.fetched.size() != before) fetchTimes.push_back(t);
        }
        EXPECT_EQ(fetchTimes[2] - fetchTimes[1], 8 * rates[index]) << "index " << index;
        EXPECT_EQ(fetchTimes[3] - fetchTimes[2], 8 * rates[index]) << "index " << index;
    }
}

TEST_F(ApuTest, DmcLoopRestartsAtSampleAddress) {
    W(0, 0x4010, 0x4F);  // loop, fastest rate
    W(0, 0x4012, 0x01);  // $C040
    W(0, 0x4013, 0x01);  // 17 bytes
    W(0, 0x4015, 0x10);
    Status(8 * 54 * 40);
    ASSERT_GE(memory.fetched.size(), 36u);
    for (size_t i = 0; i < 36; ++i) EXPECT_EQ(memory.fetched[i], 0xC040 + i % 17) << i;
    EXPECT_TRUE(Status(now + 1) & 0x10);
    EXPECT_FALSE(Status(now + 1) & 0x80);
}

TEST_F(ApuTest, DmcEndOfSampleAndInterruptFlag) {
    W(0, 0x4010, 0x8F);  // interrupt enabled, no loop
    W(0, 0x4012, 0xFF);  // $FFC0: the address wraps to $8000
    W(0, 0x4013, 0x04);  // 65 bytes
    W(0, 0x4015, 0x10);
    int32_t fell = 0;
    Step(now, 8 * 54 * 70, [&](int32_t t, int status) {
        if (!fell && !(status & 0x10)) fell = t;
    });
    ASSERT_EQ(memory.fetched.size(), 65u);
    EXPECT_EQ(memory.fetched[63], 0xFFFFu);
    EXPECT_EQ(memory.fetched[64], 0x8000u);
    EXPECT_GT(fell, 0);
    // The flag survives status reads, with the frame flag cleared by them.
    EXPECT_EQ(Status(now + 1) & 0x90, 0x80);
    EXPECT_EQ(Status(now + 1) & 0x80, 0x80);
    W(now + 1, 0x4015, 0x00);
    EXPECT_EQ(Status(now + 1) & 0x80, 0);
    // A $4010 write without the enable bit clears it too.
    W(now + 1, 0x4015, 0x10);
    Status(now + 8 * 54 * 70);
    EXPECT_EQ(Status(now + 1) & 0x80, 0x80);
    W(now + 1, 0x4010, 0x0F);
    EXPECT_EQ(Status(now + 1) & 0x80, 0);
}

TEST_F(ApuTest, DmcOutputUnitAndDirectLoad) {
    W(0, 0x4011, 0xF9);  // bit 7 ignored: 121
    EXPECT_EQ(apu.osc_level(kDmc), 121);
    memory.value = 0xFF;
    W(0, 0x4010, 0x4F);
    W(0, 0x4015, 0x10);
    std::vector<int> levels = LevelsOver(kDmc, 8 * 54 * 4);
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 127);  // 121 + 2 + 2 + 2, no wrap
    EXPECT_EQ(levels.back(), 127);
    memory.value = 0x00;
    W(now + 1, 0x4011, 0x05);
    levels = LevelsOver(kDmc, 8 * 54 * 12);
    EXPECT_EQ(*std::min_element(levels.begin(), levels.end()), 1);  // 5, 3, 1 and holds
}

TEST_F(ApuTest, SampleStartsOnTheBitCycleBoundaryAfterAnyIdleStretch) {
    // An idle output unit still counts 8-tick bit cycles from power-on
    // (ticks every 428 clocks at rate 0): a sample started at `start` plays
    // its first bit one tick after the first cycle boundary past the start,
    // whether the idle stretch ran in one go or clock by clock.
    for (int32_t start : {1, 427, 428, 3423, 3424, 3425, 29781 * 3 + 5, 428 * 8 * 37 - 1, 428 * 8 * 37}) {
        for (bool byClock : {false, true}) {
            Nes_Apu dmc;
            SampleMemory mem;
            mem.value = 0xFF;
            dmc.dmc_reader(SampleMemory::Read, &mem);
            if (byClock)
                for (int32_t t = 1; t < start; ++t) dmc.read_status(t);
            dmc.write_register(start, 0x4010, 0x00);
            dmc.write_register(start, 0x4013, 0x00);  // one byte
            dmc.write_register(start, 0x4015, 0x10);
            const int32_t boundary = (start / (428 * 8) + 1) * 428 * 8;
            int32_t rose = 0;
            for (int32_t t = start + 1; !rose && t <= boundary + 1000; ++t) {
                dmc.read_status(t);
                if (dmc.osc_level(kDmc) != 0) rose = t;
            }
            EXPECT_EQ(rose, boundary + 428) << "start " << start << (byClock ? " by clock" : " in one go");
        }
    }
}

// ---- Channel disabling -----------------------------------------------------

TEST_F(ApuTest, DisabledChannelStandsStillAndResumes) {
    // Two generators play the same tone; one is disabled for a while. After
    // re-enabling it continues exactly where it stood.
    Nes_Apu other;
    for (Nes_Apu* a : {&apu, &other}) {
        a->write_register(0, 0x4015, 0x04);
        a->write_register(0, 0x4008, 0xFF);
        a->write_register(0, 0x400A, 0x37);
        a->write_register(0, 0x400B, 0x08);
    }
    // Past the first quarter frame, which loads the linear counter.
    const int32_t from = 8000;
    apu.read_status(from);
    other.read_status(from);
    const bool off[5] = {false, false, true, false, false}, on[5] = {};
    apu.mutechannels(off);
    const int held = apu.osc_level(kTriangle);
    for (int32_t t = from + 1; t <= from + 5000; ++t) {
        apu.read_status(t);
        ASSERT_EQ(apu.osc_level(kTriangle), held);
    }
    apu.mutechannels(on);
    for (int32_t t = 1; t <= 3000; ++t) {
        apu.read_status(from + 5000 + t);
        other.read_status(from + t);
        ASSERT_EQ(apu.osc_level(kTriangle), other.osc_level(kTriangle)) << t;
    }
}

TEST_F(ApuTest, DisabledChannelKeepsFrameClocks) {
    const bool off[5] = {true, false, false, false, false};
    W(0, 0x4015, 0x01);
    W(0, 0x4000, 0x1F);  // not halted, constant volume
    W(0, 0x4002, 0x80);
    W(0, 0x4003, 0x18);  // length 2
    Status(100);
    apu.mutechannels(off);
    const int held = apu.osc_level(kPulse1);
    FrameClock();
    FrameClock();
    EXPECT_EQ(apu.osc_length(kPulse1), 0);
    EXPECT_FALSE(Status(now + 1) & 0x01);
    EXPECT_EQ(apu.osc_level(kPulse1), held);  // output holds its level
    apu.reset();
    W(0, 0x4015, 0x01);
    W(0, 0x4000, 0x1F);
    W(0, 0x4002, 0x80);
    W(0, 0x4003, 0x18);
    std::vector<int> levels = LevelsOver(kPulse1, 200);
    EXPECT_EQ(std::count(levels.begin(), levels.end(), 0), long(levels.size()))
        << "still disabled after reset";
}

TEST_F(ApuTest, DisabledDmcStopsFetching) {
    const bool off[5] = {false, false, false, false, true}, on[5] = {};
    W(0, 0x4010, 0x0F);
    W(0, 0x4013, 0x01);  // 17 bytes
    W(0, 0x4015, 0x10);
    Status(8 * 54 * 5);
    apu.mutechannels(off);
    const size_t fetched = memory.fetched.size();
    Status(now + 8 * 54 * 40);
    EXPECT_EQ(memory.fetched.size(), fetched);
    EXPECT_TRUE(Status(now + 1) & 0x10) << "bit 4 does not fall while disabled";
    apu.mutechannels(on);
    Status(now + 8 * 54 * 40);
    EXPECT_EQ(memory.fetched.size(), 17u);
    EXPECT_FALSE(Status(now + 1) & 0x10);
}

TEST_F(ApuTest, IgnoresAddressesOutsideTheSoundRegisters) {
    W(0, 0x4015, 0x0F);
    W(0, 0x4003, 0x08);
    for (unsigned a : {0x3FFFu, 0x4009u, 0x400Du, 0x4014u, 0x4016u, 0x4018u, 0x401Fu, 0x4020u, 0xC000u})
        W(1, a, 0x00);
    EXPECT_EQ(Status(2) & 0x01, 0x01);
    EXPECT_EQ(apu.osc_length(kPulse1), 254);
    // Times running backwards are taken as the current time.
    W(1, 0x4003, 0x18);
    EXPECT_EQ(apu.osc_length(kPulse1), 2);
}

}  // namespace
