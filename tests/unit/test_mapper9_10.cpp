// Boards 9 and 10: PRG banking, the $FD/$FE latches switched by pattern
// reads, mirroring, PRG RAM and the snapshot bytes.
#include <gtest/gtest.h>

#include <set>
#include <type_traits>

#include "board_rom.h"
#include "core/boards/nintendo/mmc2_mmc4.h"

namespace {

// 128 KB PRG, 128 KB CHR (32 banks of 4 KB; 1 KB page p reads p).
template <class Board>
Board* Make(uint8_t flags6 = 0) {
    return BoardRom::Insert<Board>(BoardRom::Make(std::is_same_v<Board, Mapper9> ? 9 : 10, 8, 16, flags6));
}

// The 4 KB bank a half shows (its first 1 KB page divided by four).
int LowerBank() { return Cartridge::GetMapper()->chrMap[0] / 4096; }
int UpperBank() { return Cartridge::GetMapper()->chrMap[4] / 4096; }

TEST(Mapper9, FixedUpperBanksAndSwitchableFirstBank) {
    Mapper9* m = Make<Mapper9>(0x01);
    EXPECT_EQ(PPU::mirrorMode, PPU::HORIZONTAL) << "board 9 starts horizontal whatever the header says";
    m->write8(0xA000, 0x17);  // four bits: page 7
    EXPECT_EQ(m->read8(0x8000), 7);
    EXPECT_EQ(m->read8(0xA000), 13);
    EXPECT_EQ(m->read8(0xC000), 14);
    EXPECT_EQ(m->read8(0xE000), 15);
    m->write8(0x6000, 0x44);
    EXPECT_EQ(m->read8(0x6000), 0) << "no PRG RAM";
}

TEST(Mapper10, SixteenKilobyteBankPrgRamAndHeaderMirroring) {
    Mapper10* m = Make<Mapper10>(0x01);
    EXPECT_EQ(PPU::mirrorMode, PPU::VERTICAL);
    m->write8(0xA000, 3);
    EXPECT_EQ(m->read8(0x8000), 6);
    EXPECT_EQ(m->read8(0xA000), 7);
    EXPECT_EQ(m->read8(0xC000), 14);
    EXPECT_EQ(m->read8(0xE000), 15);
    m->write8(0x7FFF, 0x44);
    EXPECT_EQ(m->read8(0x7FFF), 0x44);
    m->write8(0xF000, 1);
    EXPECT_EQ(PPU::mirrorMode, PPU::HORIZONTAL);
    m->write8(0xFFFF, 0);
    EXPECT_EQ(PPU::mirrorMode, PPU::VERTICAL);
    ASSERT_NE(Make<Mapper10>(0x00), nullptr);
    EXPECT_EQ(PPU::mirrorMode, PPU::HORIZONTAL) << "header bit 0 clear";
}

TEST(Mapper9, LatchesFlipOnTheirTileAddressesOnly) {
    struct Case {
        uint16_t address;
        int lower, upper;  // banks shown after the read
    };
    // Banks: lower $FD 1, $FE 2; upper $FD 3, $FE 4. Both latches start at $FE.
    const Case cases[] = {
        {0x0FD0, 2, 4}, {0x0FD7, 2, 4},  // first half of tile $FD: nothing
        {0x0FD8, 1, 4}, {0x0FDF, 1, 4},
        {0x0FE0, 2, 4}, {0x0FEF, 2, 4},  // all of tile $FE
        {0x0FF0, 2, 4}, {0x0FC8, 2, 4},
        {0x1FCF, 2, 4}, {0x1FD0, 2, 3}, {0x1FDF, 2, 3},
        {0x1FE0, 2, 4}, {0x1FEF, 2, 4}, {0x1FF0, 2, 4},
    };
    for (const Case& c : cases) {
        Mapper9* m = Make<Mapper9>();
        m->write8(0xB000, 1);
        m->write8(0xC000, 2);
        m->write8(0xD000, 3);
        m->write8(0xE000, 4);
        const uint8_t got = m->chr_read8(c.address);
        SCOPED_TRACE(testing::Message() << "read of " << std::hex << c.address);
        EXPECT_EQ(LowerBank(), c.lower);
        EXPECT_EQ(UpperBank(), c.upper);
        // The switching read is itself served from the new bank.
        EXPECT_EQ(got, (c.address < 0x1000 ? c.lower : c.upper) * 4 + ((c.address >> 10) & 3));
    }
}

TEST(Mapper10, WritingTheHiddenBankChangesNothingVisible) {
    Mapper10* m = Make<Mapper10>();
    m->write8(0xB000, 5);  // the $FD bank while the latch is $FE
    EXPECT_EQ(LowerBank(), 0);
    EXPECT_EQ(m->chrBanks0[0], 5);
    m->write8(0xC000, 0x3F);  // five bits: 31
    EXPECT_EQ(LowerBank(), 31);
    m->chr_read8(0x0FD8);
    EXPECT_EQ(LowerBank(), 5);
    EXPECT_EQ(m->latch0, 0xFD);
    m->write8(0xE000, 9);  // upper latch still $FE: shown at once
    EXPECT_EQ(UpperBank(), 9);
}

TEST(Mapper9, LatchesSwitchDuringRendering) {
    // A nametable row of tile $FD then tile $FE: the lower half flips back and
    // forth while the line is drawn, without a CPU write.
    Mapper9* m = Make<Mapper9>();
    m->write8(0xB000, 6);
    m->write8(0xC000, 7);
    for (int i = 0; i < 32; i++) PPU::write8(uint16_t(0x2000 + i), i % 2 ? 0xFE : 0xFD);
    PPU::mask = PPU::MASK_SHOW_BG;
    std::set<int> seen;
    for (int dots = 0; dots < 341 * 3; dots++) {
        PPU::Execute();
        seen.insert(LowerBank());
    }
    EXPECT_TRUE(seen.count(6) && seen.count(7));
}

TEST(Mapper9, SnapshotRegisterBytes) {
    Mapper9* m = Make<Mapper9>();
    m->write8(0xA000, 0x0A);
    m->write8(0xB000, 0x11);
    m->write8(0xC000, 0x12);
    m->write8(0xD000, 0x13);
    m->write8(0xE000, 0x14);
    m->write8(0xF000, 0);
    m->chr_read8(0x1FD0);
    const MAPPER::SaveData d = m->GrabSaveData();
    const uint8_t expected[10] = {0x0A, 0x12, 0x13, 0x11, 0x12, 0x13, 0x14, 0xFE, 0xFD, 0};
    EXPECT_EQ(0, std::memcmp(d.regs, expected, sizeof expected));
    for (int i = 10; i < 64; i++) EXPECT_EQ(d.regs[i], 0);

    Mapper9* fresh = Make<Mapper9>();
    std::string reason;
    ASSERT_TRUE(fresh->CheckSaveData(d, reason)) << reason;
    fresh->LoadSaveData(d);
    EXPECT_EQ(UpperBank(), 0x13);
    EXPECT_EQ(LowerBank(), 0x12);
    EXPECT_EQ(PPU::mirrorMode, PPU::VERTICAL);
    MAPPER::SaveData bad = d;
    bad.regs[7] = 0x00;
    EXPECT_FALSE(fresh->CheckSaveData(bad, reason));
}

}  // namespace
