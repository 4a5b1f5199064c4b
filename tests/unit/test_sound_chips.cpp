// The cartridge sound chips on their own: pitch from the period registers,
// levels against a full-volume console pulse (1.0), waveforms, the channel
// timing, and their saved state.
#include <gtest/gtest.h>

#include <cmath>

#include "core/apu/chips/vrc6_sound.h"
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
