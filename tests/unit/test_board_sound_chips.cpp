// The cartridge sound chips on their own: pitch from the period registers,
// levels against a full-volume console pulse (1.0), waveforms, the channel
// timing, and their saved state.
#include <gtest/gtest.h>

#include <cmath>

#include "core/apu/chips/namco163_sound.h"
#include "core/apu/chips/vrc6_sound.h"
#include "core/apu/chips/vrc7_sound.h"
#include "core/boards/namco/namco163.h"
#include "core/boards/konami/vrc6.h"
#include "unit/board_rom.h"
#include "unit/sound_chip_probe.h"

namespace {

using chip_probe::Probe;

// ---- VRC6 ------------------------------------------------------------------

TEST(Vrc6Sound, PulsePeriodIsSixteenStepsOfPeriodPlusOne) {
    struct Case {
        uint16_t period;
        uint8_t frequencyControl;
        int32_t expected;  // CPU clocks from one rise to the next
    } cases[] = {
        {0x1FF, 0, 16 * 0x200}, {0x000, 0, 16}, {0xFFF, 0, 16 * 0x1000},
        {0xFFF, 2, 16 * 0x100},  // 16x: the period shifted right by 4
        {0xFFF, 6, 16 * 0x10},   // 256x over 16x: by 8
    };
    for (const Case& c : cases) {
        Probe<APU::Vrc6Sound> chip;
        chip.At(0, 0x9003, c.frequencyControl);
        chip.At(0, 0x9000, 0x7F);  // duty 7 (half), volume 15
        chip.At(0, 0x9001, uint8_t(c.period));
        chip.At(0, 0x9002, uint8_t(0x80 | c.period >> 8));
        chip.Run(c.expected * 4 + 10);
        const std::vector<int32_t> rises = chip.out.Rises(0.5f);
        ASSERT_GE(rises.size(), 3u) << c.period;
        EXPECT_EQ(rises[2] - rises[1], c.expected) << c.period << " control " << int(c.frequencyControl);
    }
}

TEST(Vrc6Sound, DutyIsDutyPlusOneSixteenthsAndModeIgnoresIt) {
    for (int duty = 0; duty < 8; duty++) {
        Probe<APU::Vrc6Sound> chip;
        chip.At(0, 0x9000, uint8_t(duty << 4 | 15));
        chip.At(0, 0x9001, 9);  // 10 clocks a step
        chip.At(0, 0x9002, 0x80);
        chip.Run(3200);
        int high = 0;
        for (int32_t t = 1600; t < 3200; t++) high += chip.out.At(t) > 0.5f;
        EXPECT_EQ(high, (duty + 1) * 10 * 10) << "duty " << duty << ": of 160 clocks a period";
    }
    Probe<APU::Vrc6Sound> chip;
    chip.At(0, 0xA000, 0x8A);  // mode 1, volume 10
    chip.At(0, 0xA002, 0x80);
    chip.Run(5000);
    EXPECT_EQ(chip.ChannelOutput(1), 10);
    EXPECT_EQ(chip.out.changes.size(), 1u) << "a constant level";
}

TEST(Vrc6Sound, LevelsAgainstAConsolePulse) {
    Probe<APU::Vrc6Sound> chip;
    chip.At(0, 0x9000, 0x8F);  // pulse 1 held at volume 15
    chip.At(0, 0x9002, 0x80);
    EXPECT_FLOAT_EQ(chip.out.At(0), 1.0f) << "volume 15 is one full console pulse";
    chip.At(10, 0xA000, 0x85);
    chip.At(10, 0xA002, 0x80);
    EXPECT_FLOAT_EQ(chip.out.At(10), 20.0f / 15.0f);
    chip.MuteChannel(0, true);
    EXPECT_FLOAT_EQ(chip.out.At(10), 5.0f / 15.0f) << "a muted channel adds nothing";
    chip.At(20, 0xA002, 0x00);
    EXPECT_FLOAT_EQ(chip.out.At(20), 0.0f) << "a disabled channel is silent";
}

// The saw: seven levels, each two steps long, then back to 0; the output is
// the accumulator's top five bits, and it wraps past 255.
TEST(Vrc6Sound, SawClimbsSevenLevelsAndWraps) {
    struct Case {
        uint8_t rate;
        std::vector<int> levels;
    } cases[] = {
        {8, {0, 1, 2, 3, 4, 5, 6}},
        {42, {0, 5, 10, 15, 21, 26, 31}},
        {63, {0, 7, 15, 23, 31, 7, 15}},  // 315 and 378 wrap to 59 and 122
    };
    for (const Case& c : cases) {
        Probe<APU::Vrc6Sound> chip;
        chip.At(0, 0xB000, c.rate);
        chip.At(0, 0xB001, 99);  // 100 clocks a step
        chip.At(0, 0xB002, 0x80);
        for (int period = 0; period < 2; period++) {
            for (int level = 0; level < 7; level++) {
                const int32_t mid = period * 1400 + level * 200 + 150;
                chip.Run(mid);
                EXPECT_EQ(chip.ChannelOutput(2), c.levels[size_t(level)]) << "rate " << int(c.rate) << " level " << level;
                EXPECT_FLOAT_EQ(chip.out.At(mid), float(c.levels[size_t(level)]) / 15.0f);
            }
        }
    }
}

TEST(Vrc6Sound, HaltStopsEveryChannelWhereItIs) {
    Probe<APU::Vrc6Sound> chip;
    chip.At(0, 0xB000, 20);
    chip.At(0, 0xB002, 0x80);  // period 0: one step a clock
    chip.Run(5);
    const int held = chip.ChannelOutput(2);
    chip.At(5, 0x9003, 1);
    const size_t changes = chip.out.changes.size();
    chip.Run(5000);
    EXPECT_EQ(chip.ChannelOutput(2), held);
    EXPECT_EQ(chip.out.changes.size(), changes);
    chip.At(5000, 0x9003, 0);
    chip.Run(5100);
    EXPECT_GT(chip.out.changes.size(), changes) << "released, it runs on";
}

TEST(Vrc6Sound, StateRoundTripsAndBadStatesAreRefused) {
    Probe<APU::Vrc6Sound> chip;
    chip.At(0, 0x9000, 0x3C);
    chip.At(0, 0x9001, 0x21);
    chip.At(0, 0x9002, 0x83);
    chip.At(0, 0xB000, 0x2A);
    chip.At(0, 0xB002, 0x81);
    chip.Run(12345);
    std::vector<uint8_t> saved;
    chip.Save(saved);

    // A fresh chip (its time at 0) loaded with the state runs on as the saved one does.
    Probe<APU::Vrc6Sound> copy;
    ASSERT_TRUE(copy.Load(saved.data(), saved.size()));
    for (int32_t t = 12345; t < 40000; t += 777) {
        chip.Run(t);
        copy.Run(t - 12345);
        for (int i = 0; i < 3; i++) EXPECT_EQ(copy.ChannelOutput(i), chip.ChannelOutput(i)) << t;
    }

    std::vector<uint8_t> state;
    copy.Save(state);
    auto damaged = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> d = saved;
        d[at] = value;
        return d;
    };
    const std::vector<uint8_t> bad[] = {
        {},
        std::vector<uint8_t>(saved.begin(), saved.end() - 1),
        damaged(0, 99),         // another layout
        damaged(1 + 3, 2),      // an enable flag that is neither
        damaged(1 + 2, 0x10),   // a period past 12 bits
        damaged(1 + 6, 16),     // a pulse step past 15
        damaged(1 + 16 + 6, 14),  // a saw step past 13
        damaged(saved.size() - 1, 8),
    };
    for (const std::vector<uint8_t>& b : bad) {
        EXPECT_FALSE(copy.Load(b.data(), b.size())) << b.size();
        std::vector<uint8_t> after;
        copy.Save(after);
        EXPECT_EQ(after, state) << "a refused state changes nothing";
    }
}

}  // namespace

// ---- the VRC6 boards ----------------------------------------------------------

namespace {

// Board 26 crosses A0 and A1 on the way to the chip too: $9002 is the
// period's low byte there, $9001 the enable.
TEST(Vrc6Boards, SoundRegistersFollowTheWiring) {
    for (int board : {24, 26}) {
        KonamiVrc6* m = BoardRom::Insert<KonamiVrc6>(BoardRom::Make(board, 8, 16));
        ASSERT_NE(m->Sound(), nullptr);
        EXPECT_EQ(m->Sound()->ChannelCount(), 3);
        m->write8(0x9000, 0x8F);
        m->write8(board == 24 ? 0x9002 : 0x9001, 0x80);
        EXPECT_EQ(m->sound.ChannelOutput(0), 15) << "board " << board;
        m->write8(board == 24 ? 0x9001 : 0x9002, 0x80);
        EXPECT_EQ(m->sound.ChannelOutput(0), 15) << "board " << board << ": a period write leaves it on";
    }
}

}  // namespace

// ---- Namco 163 -----------------------------------------------------------------

namespace {

using N163 = Probe<APU::N163Sound>;

// Writes `bytes` to the internal RAM from `address` on, through the ports.
void Poke(N163& chip, uint8_t address, const std::vector<uint8_t>& bytes) {
    chip.At(0, 0xF800, uint8_t(0x80 | address));
    for (uint8_t b : bytes) chip.At(0, 0x4800, b);
}

// Channel `n` (1-8): frequency, wave length (samples), wave start, volume.
void SetChannel(N163& chip, int n, uint32_t frequency, int length, uint8_t start, uint8_t volume) {
    const uint8_t base = uint8_t(0x40 + 8 * (n - 1));
    const uint8_t top = n == 8 ? uint8_t(volume | (chip.Ram()[0x7F] & 0x70)) : volume;
    Poke(chip, base, {uint8_t(frequency), 0, uint8_t(frequency >> 8), 0, uint8_t((256 - length) | (frequency >> 16)),
                      0, start, top});
}

void SetCount(N163& chip, int count) {
    chip.At(0, 0xF800, 0x7F);
    const uint8_t old = chip.ReadAt(0, 0x4800);
    chip.At(0, 0xF800, 0x7F);
    chip.At(0, 0x4800, uint8_t((old & 0x8F) | (count - 1) << 4));
}

// One channel updated every 15 clocks, taking turns from channel 8 down
// through the enabled count: each channel's value is on the DAC for 15
// clocks of every 15 * count.
TEST(N163Sound, ChannelsTakeFifteenClockTurnsFromEightDown) {
    for (int count : {1, 3, 8}) {
        N163 chip(225.0f);  // one level unit per DAC step
        Poke(chip, 0, std::vector<uint8_t>(16, 0xFF));  // samples 0-31 all 15
        for (int n = 1; n <= 8; n++) SetChannel(chip, n, 0, 32, 0, uint8_t(n));
        SetCount(chip, count);
        chip.out.changes.clear();
        chip.Run(15 * 8 * 3);
        for (int k = 0; k < 8 * 3; k++) {
            const int expected = 8 - k % count;  // the channel on the DAC after update k
            EXPECT_FLOAT_EQ(chip.out.At(15 * (k + 1) + 7), float(7 * expected))
                << count << " channels, update " << k;
        }
    }
}

// A channel advances its phase by its frequency each turn, so it plays
// CPU * f / (15 * count * length * 65536) Hz.
TEST(N163Sound, PitchFollowsFrequencyLengthAndChannelCount) {
    struct Case {
        uint32_t frequency;
        int length, count;
        int32_t period;  // clocks
    } cases[] = {
        {0x10000, 16, 1, 16 * 15},   // one sample a turn
        {0x10000, 16, 4, 16 * 15 * 4},
        {0x10000, 64, 2, 64 * 15 * 2},
        {0x08000, 16, 1, 16 * 2 * 15},  // half a sample a turn
        {0x20000, 32, 1, 16 * 15},      // the top bits of the 18: two samples a turn
    };
    for (const Case& c : cases) {
        N163 chip;
        std::vector<uint8_t> wave(32, 0);
        wave[0] = 0x0F;  // sample 0 high, the rest low
        Poke(chip, 0, wave);
        SetChannel(chip, 8, c.frequency, c.length, 0, 15);
        SetCount(chip, c.count);
        chip.out.changes.clear();
        chip.Run(c.period * 4);
        // Sample 0 is the wave's only high one (+7 * 15 steps); the other
        // channels' turns, silent, fall between.
        const std::vector<int32_t> rises = chip.out.Rises(1.0f);
        ASSERT_GE(rises.size(), 3u) << c.frequency;
        EXPECT_EQ(rises[2] - rises[1], c.period) << "frequency " << c.frequency << ", " << c.count << " channels";
    }
}

TEST(N163Sound, FullSwingIsTheSubmappersGain) {
    EXPECT_NEAR(20 * std::log10(APU::N163Sound::GainForSubmapper(3)), 12.0, 0.01);
    EXPECT_NEAR(20 * std::log10(APU::N163Sound::GainForSubmapper(4)), 16.5, 0.01);
    EXPECT_NEAR(20 * std::log10(APU::N163Sound::GainForSubmapper(5)), 18.75, 0.01);
    EXPECT_EQ(APU::N163Sound::GainForSubmapper(0), APU::N163Sound::GainForSubmapper(4));
    EXPECT_EQ(APU::N163Sound::GainForSubmapper(2), 0.0f);

    N163 chip(2.0f);
    Poke(chip, 0, {0xF0});  // sample 0 = 0, sample 1 = 15
    SetChannel(chip, 8, 0x8000, 2, 0, 15);  // half a sample a turn
    chip.Run(15 * 8);
    float low = 1, high = -1;
    for (const auto& [t, l] : chip.out.changes) low = std::min(low, l), high = std::max(high, l);
    EXPECT_FLOAT_EQ(high - low, 2.0f) << "samples 0 and 15 at volume 15 swing the whole gain";
    EXPECT_FLOAT_EQ(high, 2.0f * 105 / 225) << "around sample 8";

    chip.At(200, 0xE000, 0x40);
    EXPECT_FLOAT_EQ(chip.out.At(200), 0.0f) << "$E000 bit 6 turns the sound off";
    const size_t changes = chip.out.changes.size();
    chip.Run(2000);
    EXPECT_EQ(chip.out.changes.size(), changes);
}

TEST(N163Sound, AddressPortIncrementsAndWraps) {
    N163 chip;
    chip.At(0, 0xF800, 0xFF);  // $7F, incrementing
    chip.At(0, 0x4800, 0xAB);
    chip.At(0, 0x4800, 0xCD);  // wrapped to $00
    EXPECT_EQ(chip.Ram()[0x7F], 0xAB);
    EXPECT_EQ(chip.Ram()[0x00], 0xCD);
    chip.At(0, 0xF800, 0x7F);  // not incrementing
    EXPECT_EQ(chip.ReadAt(0, 0x4800), 0xAB);
    EXPECT_EQ(chip.ReadAt(0, 0x4800), 0xAB);
    chip.At(0, 0xF800, 0xFF);
    EXPECT_EQ(chip.ReadAt(0, 0x4800), 0xAB);
    EXPECT_EQ(chip.ReadAt(0, 0x4800), 0xCD) << "reads increment too";
}

TEST(N163Sound, StateRoundTripsAndBadStatesAreRefused) {
    N163 chip;
    Poke(chip, 0, {0x1F, 0x2E, 0x3D, 0x4C});
    SetChannel(chip, 8, 0x1234, 8, 0, 9);
    SetChannel(chip, 7, 0x0777, 8, 1, 5);
    SetCount(chip, 2);
    chip.Run(1000);
    std::vector<uint8_t> saved;
    chip.Save(saved);
    N163 copy;
    ASSERT_TRUE(copy.Load(saved.data(), saved.size()));
    for (int32_t t = 1000; t < 20000; t += 37) {
        chip.Run(t);
        copy.Run(t - 1000);
        ASSERT_EQ(copy.CurrentChannel(), chip.CurrentChannel()) << t;
        ASSERT_EQ(copy.out.At(t - 1000), chip.out.At(t)) << t;
    }
    std::vector<uint8_t> state;
    copy.Save(state);
    auto damaged = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> d = saved;
        d[at] = value;
        return d;
    };
    const std::vector<uint8_t> bad[] = {
        std::vector<uint8_t>(saved.begin(), saved.end() - 1),
        damaged(0, 2),
        damaged(130, 2),    // disabled neither 0 nor 1
        damaged(131, 0),    // countdown outside 1-15
        damaged(132, 8),    // no channel 9
        damaged(134, 255),  // a DAC value past 105
    };
    for (const std::vector<uint8_t>& b : bad) {
        EXPECT_FALSE(copy.Load(b.data(), b.size()));
        std::vector<uint8_t> after;
        copy.Save(after);
        EXPECT_EQ(after, state) << "a refused state changes nothing";
    }
}

// The board: the counter stops at $7FFF, the battery memory holds the
// internal RAM after the PRG RAM, and the record keeps the nametable
// memory and the internal RAM.
TEST(Namco163Board, CounterBatteryAndRecord) {
    Namco163* m = BoardRom::Insert<Namco163>(BoardRom::Make(19, 8, 16, 0x02));
    m->write8(0x5000, 0xFD);
    m->write8(0x5800, 0xFF);
    EXPECT_FALSE(CPU::irqFlag);
    m->SignalCPU();
    m->SignalCPU();
    EXPECT_TRUE(CPU::irqFlag) << "at $7FFF";
    for (int i = 0; i < 10; i++) m->SignalCPU();
    EXPECT_EQ(m->read8(0x5000), 0xFF);
    EXPECT_EQ(m->read8(0x5800), 0xFF) << "it stays at $7FFF, still enabled";
    m->write8(0x5800, 0x7F);
    EXPECT_FALSE(CPU::irqFlag) << "a write acknowledges";

    m->write8(0xF800, 0x85);
    m->write8(0x4800, 0x99);
    ASSERT_EQ(m->BatteryRam().size(), 8192u + 128u);
    EXPECT_EQ(m->BatteryRam()[8192 + 5], 0x99);
    m->write8(0xC000, 0xE1);
    m->WriteExtraRAM(0x2010, 0x42);

    const MAPPER::SaveData saved = m->GrabSaveData();
    m->write8(0xF800, 0x85);
    m->write8(0x4800, 0x00);
    m->WriteExtraRAM(0x2010, 0x00);
    m->write8(0xC000, 0x00);
    std::string reason;
    ASSERT_TRUE(m->CheckSaveData(saved, reason)) << reason;
    m->LoadSaveData(saved);
    EXPECT_EQ(m->BatteryRam()[8192 + 5], 0x99);
    EXPECT_EQ(m->ReadExtraRAM(0x2010), 0x42);
    EXPECT_EQ(m->chrMap[0], 0u);
}

}  // namespace

// ---- VRC7 ----------------------------------------------------------------------

namespace {

using Vrc7 = Probe<APU::Vrc7Sound>;

void Reg(Vrc7& chip, int32_t time, uint8_t reg, uint8_t value) {
    chip.At(time, 0x9010, reg);
    chip.At(time, 0x9030, value);
}

// The custom instrument as a plain sine: the modulator held silent (total
// level 63, no feedback), the carrier with the given multiplier, attacking
// at once and held at full level.
void PlainSine(Vrc7& chip, uint8_t multiple) {
    const uint8_t patch[8] = {0x20, uint8_t(0x20 | multiple), 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F};
    for (uint8_t r = 0; r < 8; r++) Reg(chip, 0, r, patch[r]);
}

// The carrier's rising zero crossings over `samples` samples.
int Cycles(const Vrc7& chip, int32_t from, int32_t to) {
    int n = 0;
    float last = chip.out.At(from);
    for (const auto& [t, l] : chip.out.changes) {
        if (t <= from || t > to) continue;
        if (last < 0 && l >= 0) n++;
        last = l;
    }
    return n;
}

// A note sounds at CPU / 36 * F * 2^block * multiplier / 2^19 Hz.
TEST(Vrc7Sound, NoteFrequencyFollowsFNumberBlockAndMultiplier) {
    struct Case {
        int fnum, block;
        uint8_t multiple;  // register value
        double multiplier;
    } cases[] = {
        {288, 4, 1, 1.0},   // 436.9 Hz
        {288, 5, 1, 1.0},
        {288, 4, 2, 2.0},
        {288, 4, 0, 0.5},
        {0x1A0, 2, 1, 1.0},
    };
    for (const Case& c : cases) {
        Vrc7 chip;
        PlainSine(chip, c.multiple);
        Reg(chip, 0, 0x30, 0x00);  // custom instrument, volume 0 (loudest)
        Reg(chip, 0, 0x10, uint8_t(c.fnum));
        Reg(chip, 0, 0x20, uint8_t(0x10 | c.block << 1 | c.fnum >> 8));
        const int32_t from = 36 * 2000, to = from + 36 * 100000;
        chip.Run(to);
        const double seconds = double(to - from) / 1789773.0;
        const double expected = 1789773.0 / 36 * c.fnum * std::exp2(c.block) * c.multiplier / std::exp2(19);
        EXPECT_NEAR(Cycles(chip, from, to) / seconds, expected, 1.0 / seconds + 0.01)
            << c.fnum << " block " << c.block << " multiplier " << c.multiplier;
    }
}

// A full-level sine swings one console pulse each way; each volume step is 3 dB.
TEST(Vrc7Sound, LevelsAgainstAConsolePulse) {
    for (int volume : {0, 5}) {
        Vrc7 chip;
        PlainSine(chip, 1);
        Reg(chip, 0, 0x30, uint8_t(volume));
        Reg(chip, 0, 0x10, 0x20);
        Reg(chip, 0, 0x20, 0x10 | 4 << 1);
        chip.Run(36 * 20000);
        float high = 0, low = 0;
        for (const auto& [t, l] : chip.out.changes) high = std::max(high, l), low = std::min(low, l);
        const double expected = std::pow(10.0, -3.0 * volume / 20);
        EXPECT_NEAR(high, expected, 0.02 * expected) << "volume " << volume;
        EXPECT_NEAR(low, -expected, 0.02 * expected) << "volume " << volume;
    }
}

// Built-in instrument 3: attack to full level, decay to its sustain level
// (8 steps), then - not a sustained instrument - on down at its release
// rate; key off releases faster (rate 7), to silence.
TEST(Vrc7Sound, BuiltInInstrumentEnvelope) {
    Vrc7 chip;
    Reg(chip, 0, 0x30, 0x30);
    Reg(chip, 0, 0x10, 0x20);
    Reg(chip, 0, 0x20, 0x10 | 4 << 1);
    int32_t t = 0;
    auto runUntil = [&](auto done, int32_t limit) {
        while (!done() && t < limit) chip.Run(t += 36);
        return t;
    };
    const int32_t attacked = runUntil([&] { return chip.Attenuation(0, 1) == 0; }, 36 * 50000);
    EXPECT_LT(attacked, 36 * 2000) << "attack rate 11 takes milliseconds";
    const int32_t decayed = runUntil([&] { return chip.StageOf(0, 1) == APU::Vrc7Sound::SUSTAIN; }, 36 * 500000);
    EXPECT_EQ(chip.Attenuation(0, 1), 8) << "sustain level 1: 3 dB";
    EXPECT_GT(decayed - attacked, 36 * 500) << "decay rate 2 is slow";
    const int32_t sustainFrom = t;
    chip.Run(t += 36 * 40000);
    const int fallen = chip.Attenuation(0, 1) - 8;
    EXPECT_GT(fallen, 0) << "a percussive instrument decays on";
    EXPECT_LT(fallen, 119);
    Reg(chip, t, 0x20, 4 << 1);  // key off
    EXPECT_EQ(chip.StageOf(0, 1), APU::Vrc7Sound::RELEASE);
    const int32_t released = runUntil([&] { return chip.StageOf(0, 1) == APU::Vrc7Sound::OFF; }, t + 36 * 500000);
    EXPECT_LT(released - (sustainFrom + 36 * 40000), 36 * 40000) << "the release outruns the decay";
    EXPECT_EQ(chip.Attenuation(0, 1), 127);
    chip.Run(t += 360);
    EXPECT_EQ(chip.ChannelValue(0), 0);
}

TEST(Vrc7Sound, SustainedCustomInstrumentHoldsAndResetSilences) {
    Vrc7 chip;
    const uint8_t patch[8] = {0x21, 0x21, 0x10, 0x00, 0xF4, 0xF4, 0x24, 0x24};  // sustain level 2
    for (uint8_t r = 0; r < 8; r++) Reg(chip, 0, r, patch[r]);
    Reg(chip, 0, 0x30, 0x00);
    Reg(chip, 0, 0x10, 0x40);
    Reg(chip, 0, 0x20, 0x10 | 3 << 1);
    chip.Run(36 * 200000);
    EXPECT_EQ(chip.StageOf(0, 1), APU::Vrc7Sound::SUSTAIN);
    EXPECT_EQ(chip.Attenuation(0, 1), 16) << "held at the sustain level";
    chip.At(36 * 200000, 0xE000, 0x40);
    chip.Run(36 * 200100);
    EXPECT_FLOAT_EQ(chip.out.At(36 * 200100), 0.0f);
    Reg(chip, 36 * 200100, 0x30, 0x0F);
    EXPECT_EQ(chip.StageOf(0, 1), APU::Vrc7Sound::OFF) << "held in reset, it takes no writes";
}

TEST(Vrc7Sound, StateRoundTripsAndBadStatesAreRefused) {
    Vrc7 chip;
    Reg(chip, 0, 0x30, 0x72);
    Reg(chip, 0, 0x10, 0x80);
    Reg(chip, 0, 0x20, 0x10 | 4 << 1 | 1);
    Reg(chip, 0, 0x33, 0x21);
    Reg(chip, 0, 0x13, 0x55);
    Reg(chip, 0, 0x23, 0x1A);
    chip.Run(36 * 1000 + 17);
    std::vector<uint8_t> saved;
    chip.Save(saved);
    Vrc7 copy;
    ASSERT_TRUE(copy.Load(saved.data(), saved.size()));
    const int32_t start = 36 * 1000 + 17;
    for (int32_t t = start; t < start + 36 * 3000; t += 50) {
        chip.Run(t);
        copy.Run(t - start);
        ASSERT_EQ(copy.out.At(t - start), chip.out.At(t)) << t;
    }
    std::vector<uint8_t> state;
    copy.Save(state);
    auto damaged = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> d = saved;
        d[at] = value;
        return d;
    };
    const std::vector<uint8_t> bad[] = {
        std::vector<uint8_t>(saved.begin(), saved.end() - 1),
        damaged(0, 7),
        damaged(65, 0x40),        // a register number past $3F
        damaged(66, 36),          // a clock past the sample
        damaged(72 + 3, 0x08),    // a phase past 19 bits
        damaged(72 + 4, 128),     // an attenuation past 127
        damaged(72 + 5, 5),       // no such stage
    };
    for (const std::vector<uint8_t>& b : bad) {
        EXPECT_FALSE(copy.Load(b.data(), b.size()));
        std::vector<uint8_t> after;
        copy.Save(after);
        EXPECT_EQ(after, state) << "a refused state changes nothing";
    }
}

}  // namespace
