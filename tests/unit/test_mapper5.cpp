// Board 5: PRG and CHR modes, the two CHR sets, PRG RAM keys and pages, the
// nametable mapping with extended RAM and fill mode, extended attributes, the
// multiplier, the frame and line interrupt, and the snapshot bytes.
#include <gtest/gtest.h>

#include <string>

#include "board_rom.h"
#include "core/boards/nintendo/mmc5.h"

namespace {

// 256 KB PRG (32 pages of 8 KB), 256 KB CHR (256 pages of 1 KB).
Mapper5* Board5() { return BoardRom::Insert<Mapper5>(BoardRom::Make(5, 16, 32)); }

uint8_t SpritePage(Mapper5* m, uint16_t address) {
    PPU::ppuCycle = 300;
    return m->chr_read8(address);
}
uint8_t BackgroundPage(Mapper5* m, uint16_t address) {
    PPU::ppuCycle = 100;
    return m->chr_read8(address);
}

TEST(Mapper5, StartsWithTheLastBanksAndFillModeNametables) {
    Mapper5* m = Board5();
    for (uint16_t a : {0x8000, 0xA000, 0xC000, 0xE000}) EXPECT_EQ(m->read8(uint16_t(a)), 31);
    EXPECT_EQ(SpritePage(m, 0x0000), 255);
    EXPECT_EQ(BackgroundPage(m, 0x1C00), 255);
    EXPECT_TRUE(PPU::ciRAMDisabled);
    EXPECT_EQ(PPU::read8(0x2000), 0xFF);
    EXPECT_EQ(PPU::read8(0x2FC0), 0xFF);
}

TEST(Mapper5, PrgModes) {
    struct Case {
        uint8_t mode;
        uint8_t pages[4];  // pages seen at $8000, $A000, $C000, $E000
    };
    // Registers $5114-$5117 hold 0x84, 9, 12, 22 (bit 7 dropped: 4).
    const Case cases[] = {
        {0, {20, 21, 22, 23}},  // 32 KB: [3] >> 2 = 5
        {1, {8, 9, 22, 23}},    // 16 KB [1] >> 1 = 4, 16 KB [3] >> 1 = 11
        {2, {8, 9, 12, 22}},
        {3, {4, 9, 12, 22}},
    };
    for (const Case& c : cases) {
        Mapper5* m = Board5();
        m->write8(0x5114, 0x84);
        m->write8(0x5115, 9);
        m->write8(0x5116, 12);
        m->write8(0x5117, 22);
        m->write8(0x5100, c.mode);
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        for (int w = 0; w < 4; w++) EXPECT_EQ(m->read8(uint16_t(0x8000 + w * 0x2000)), c.pages[w]);
    }
}

TEST(Mapper5, ChrModesFillTheSpriteAndBackgroundSets) {
    struct Case {
        uint8_t mode;
        uint8_t sprite[8];  // 1 KB pages of the eight sprite windows
        uint8_t background[8];
    };
    // Sprite registers 10..17, background registers 20..23.
    const Case cases[] = {
        {0, {136, 137, 138, 139, 140, 141, 142, 143}, {184, 185, 186, 187, 188, 189, 190, 191}},
        {1, {52, 53, 54, 55, 68, 69, 70, 71}, {92, 93, 94, 95, 92, 93, 94, 95}},
        {2, {22, 23, 26, 27, 30, 31, 34, 35}, {42, 43, 46, 47, 42, 43, 46, 47}},
        {3, {10, 11, 12, 13, 14, 15, 16, 17}, {20, 21, 22, 23, 20, 21, 22, 23}},
    };
    for (const Case& c : cases) {
        Mapper5* m = Board5();
        for (int i = 0; i < 8; i++) m->write8(uint16_t(0x5120 + i), uint8_t(10 + i));
        for (int i = 0; i < 4; i++) m->write8(uint16_t(0x5128 + i), uint8_t(20 + i));
        m->write8(0x5101, c.mode);
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        for (int w = 0; w < 8; w++) {
            EXPECT_EQ(SpritePage(m, uint16_t(w * 0x400)), c.sprite[w]) << "sprite window " << w;
            EXPECT_EQ(BackgroundPage(m, uint16_t(w * 0x400)), c.background[w]) << "background window " << w;
        }
    }
}

TEST(Mapper5, TheDotChoosesTheSet) {
    Mapper5* m = Board5();
    m->write8(0x5120, 1);  // sprite page 1 at $0000
    m->write8(0x5128, 2);  // background page 2 at $0000
    struct Case {
        uint8_t exMode;
        int dot;
        uint8_t page;
    };
    // In mode 1 the background shows the 4 KB bank of the last tile (0 here).
    const Case cases[] = {{0, 0, 2}, {0, 257, 2}, {0, 258, 1}, {0, 321, 1}, {0, 322, 2},
                          {1, 258, 0}, {1, 320, 0}, {1, 321, 1}, {1, 322, 0}};
    for (const Case& c : cases) {
        m->write8(0x5104, c.exMode);
        PPU::ppuCycle = c.dot;
        EXPECT_EQ(m->chr_read8(0x0000), c.page) << "mode " << int(c.exMode) << " dot " << c.dot;
    }
}

TEST(Mapper5, UpperChrBitsApplyToLaterWritesOnly) {
    Mapper5* m = Board5();
    m->write8(0x5120, 3);
    m->write8(0x5130, 1);
    m->write8(0x5121, 3);
    EXPECT_EQ(m->spriteChrBanks[0], 3);
    EXPECT_EQ(m->spriteChrBanks[1], 0x43);
}

TEST(Mapper5, PrgRamNeedsBothKeysAndAPage) {
    Mapper5* m = Board5();
    EXPECT_EQ(m->write8(0x6000, 0x12), 0) << "a refused write returns 0";
    EXPECT_EQ(m->read8(0x6000), 0xFF);
    m->write8(0x5102, 0x06);  // low bits 2
    EXPECT_EQ(m->write8(0x6000, 0x12), 0);
    m->write8(0x5103, 0x01);
    m->write8(0x5113, 3);
    EXPECT_EQ(m->write8(0x6000, 0x12), 0x12);
    EXPECT_EQ(m->read8(0x6000), 0x12);
    m->write8(0x5113, 0);
    EXPECT_EQ(m->read8(0x6000), 0xFF);
    m->write8(0x5113, 0x0B);  // only three bits
    EXPECT_EQ(m->read8(0x6000), 0x12);
}

TEST(Mapper5, Multiplier) {
    Mapper5* m = Board5();
    m->write8(0x5205, 200);
    m->write8(0x5206, 100);
    EXPECT_EQ(m->read8(0x5205), 0x20);
    EXPECT_EQ(m->read8(0x5206), 0x4E);
    m->write8(0x5205, 255);
    m->write8(0x5206, 255);
    EXPECT_EQ(m->read8(0x5205), 0x01);
    EXPECT_EQ(m->read8(0x5206), 0xFE);
}

TEST(Mapper5, ExtendedRamModes) {
    Mapper5* m = Board5();
    m->write8(0x5C00, 0x77);  // mode 0 outside a frame stores 0
    m->inFrame = true;
    m->write8(0x5C01, 0x78);
    EXPECT_EQ(m->read8(0x5C00), 0) << "modes 0 and 1 read 0";
    EXPECT_EQ(m->exRam[0], 0);
    EXPECT_EQ(m->exRam[1], 0x78);
    m->write8(0x5104, 2);
    m->write8(0x5FFF, 0x79);
    EXPECT_EQ(m->read8(0x5FFF), 0x79);
    EXPECT_EQ(m->read8(0x5C01), 0x78);
    m->write8(0x5104, 3);
    m->write8(0x5C01, 0x11);
    EXPECT_EQ(m->read8(0x5C01), 0x78) << "mode 3 is read-only";
}

TEST(Mapper5, NametableMapping) {
    Mapper5* m = Board5();
    m->write8(0x5105, 0xE4);  // $2000 nt0, $2400 nt1, $2800 ExRAM, $2C00 fill
    m->write8(0x5106, 0x42);
    m->write8(0x5107, 0x03);
    PPU::write8(0x2005, 0xA0);
    PPU::write8(0x2405, 0xA1);
    PPU::write8(0x2805, 0xA2);
    PPU::write8(0x2C05, 0xA3);
    EXPECT_EQ(m->nametable0[5], 0xA0);
    EXPECT_EQ(m->nametable1[5], 0xA1);
    EXPECT_EQ(m->exRam[5], 0xA2);
    EXPECT_EQ(PPU::read8(0x2005), 0xA0);
    EXPECT_EQ(PPU::read8(0x3405), 0xA1) << "$3000-$3EFF repeat the nametables";
    EXPECT_EQ(PPU::read8(0x2805), 0xA2);
    EXPECT_EQ(PPU::read8(0x2C05), 0x42);
    EXPECT_EQ(PPU::read8(0x2FC0), 0x03);
    m->write8(0x5104, 2);  // ExRAM no longer a nametable
    EXPECT_EQ(PPU::read8(0x2805), 0);
    PPU::write8(0x2806, 0xB0);
    EXPECT_NE(m->exRam[6], 0xB0);
}

TEST(Mapper5, ExtendedAttributesGiveEachTileItsBankAndPalette) {
    Mapper5* m = Board5();
    m->write8(0x5105, 0x00);
    m->write8(0x5130, 2);  // upper bits $80
    m->write8(0x5104, 1);
    m->inFrame = true;
    m->write8(0x5C00 + 7, 0xC5);  // palette 3, bank 5
    m->write8(0x5C00 + 8, 0x41);  // palette 1, bank 1
    m->nametable0[7] = 0x20;
    EXPECT_EQ(PPU::read8(0x2007), 0x20);
    EXPECT_EQ(PPU::read8(0x23C1), 0xFF) << "palette 3 in all four quadrants";
    EXPECT_EQ(BackgroundPage(m, 0x0000), 0x85 * 4 % 256);
    EXPECT_EQ(BackgroundPage(m, 0x1C00), (0x85 * 4 + 3) % 256);
    PPU::ppuCycle = 321;
    EXPECT_EQ(m->chr_read8(0x0000), 255) << "sprites keep their own set";
    PPU::read8(0x2008);
    EXPECT_EQ(PPU::read8(0x23C2), 0x55);
    EXPECT_EQ(BackgroundPage(m, 0x0400), (0x81 * 4 + 1) % 256);
}

// The whole-tile fetch of background tiles, and the plain view of the
// background where the board offers one, read what the fetch dots read one at
// a time, in each extended RAM mode and with the nametables in each kind of
// memory: the same bytes, and in mode 1 the same bank left behind.
TEST(Mapper5, WholeTileFetchesReadAsTheDotsDo) {
    struct Case {
        uint8_t exMode, mapping;
        bool plain;  // the reads are plain lookups: no extended attributes, no fill mode
    };
    const Case cases[] = {{0, 0x00, true}, {0, 0xE4, false}, {1, 0x00, false}, {1, 0xE4, false},
                          {2, 0x1B, false}, {2, 0xAA, true},  {3, 0xE4, false}, {3, 0x99, true}};
    // Names and attributes all over the four nametables.
    constexpr int kTiles = 24;
    BackgroundFetch tiles[kTiles];
    for (int i = 0; i < kTiles; i++) {
        const uint16_t nameTable = uint16_t(0x2000 | (i % 4) << 10), attrTable = uint16_t(0x2000 | (i / 4 % 4) << 10);
        tiles[i] = {uint16_t(nameTable + 37 * i % 0x3C0), uint16_t(attrTable + 0x3C0 + 5 * i % 64)};
    }
    constexpr uint16_t kPatternBase = 0x1003;
    for (const Case& c : cases) {
        const auto setUp = [&c] {
            Mapper5* m = Board5();
            m->write8(0x5101, 3);  // 1 KB pages
            for (uint16_t i = 0; i < 4; i++) m->write8(uint16_t(0x5128 + i), uint8_t(16 + 3 * i));
            m->write8(0x5105, c.mapping);
            m->write8(0x5106, 0x31);
            m->write8(0x5107, 0x02);
            for (int i = 0; i < 1024; i++) {
                m->nametable0[i] = uint8_t(i * 7);
                m->nametable1[i] = uint8_t(i * 13 + 1);
                m->exRam[i] = uint8_t(i * 29 + 3);
            }
            m->write8(0x5104, c.exMode);
            return m;
        };
        const std::string what = "mode " + std::to_string(c.exMode) + " mapping " + std::to_string(c.mapping);
        Mapper5* m = setUp();
        PPU::ppuCycle = 100;
        uint8_t expected[kTiles][4];
        for (int i = 0; i < kTiles; i++) {
            expected[i][0] = PPU::read8(tiles[i].name);
            expected[i][1] = PPU::read8(tiles[i].attr);
            const uint16_t pattern = uint16_t(kPatternBase + expected[i][0] * 16);
            expected[i][2] = m->chr_read8(pattern);
            expected[i][3] = m->chr_read8(uint16_t(pattern + 8));
        }
        const uint8_t bank = m->exChrBank;
        m = setUp();
        BackgroundView view{};
        ASSERT_EQ(m->PlainBackground(view), c.plain) << what;
        if (c.plain) {
            for (int i = 0; i < kTiles; i++) {
                const uint16_t name = tiles[i].name, attr = tiles[i].attr;
                EXPECT_EQ(view.tables[(name >> 10) & 3][name & 0x3FF], expected[i][0]) << what << " tile " << i;
                EXPECT_EQ(view.tables[(attr >> 10) & 3][attr & 0x3FF], expected[i][1]) << what << " tile " << i;
                const uint16_t pattern = uint16_t(kPatternBase + expected[i][0] * 16);
                EXPECT_EQ(view.chr[view.chrMap[pattern >> 10] + (pattern & 0x3FF)], expected[i][2]) << what;
            }
        }
        uint8_t bytes[kTiles][4];
        m->FetchBackgroundTiles(tiles, kTiles, kPatternBase, bytes);
        for (int i = 0; i < kTiles; i++)
            for (int k = 0; k < 4; k++) EXPECT_EQ(bytes[i][k], expected[i][k]) << what << " tile " << i << " byte " << k;
        EXPECT_EQ(m->exChrBank, bank) << what;
    }
}

// Steps the machine dot by dot with rendering on until the line is raised;
// returns the line and dot, or {999, 0} when a frame passes without it.
std::pair<int, int> FirstIrq() {
    for (int dots = 0; dots < 2 * 89342; dots++) {
        PPU::Execute();
        if (dots % 3 == 2) Cartridge::SignalCPU();
        if (CPU::irqFlag) return {PPU::scanline, PPU::ppuCycle - 1};
    }
    return {999, 0};
}

TEST(Mapper5, InterruptLandsOnLineCompareMinusOne) {
    for (int compare : {1, 32, 239}) {
        Mapper5* m = Board5();
        PPU::mask = PPU::MASK_SHOW_BG;
        m->write8(0x5203, uint8_t(compare));
        m->write8(0x5204, 0x80);
        EXPECT_EQ(FirstIrq(), std::make_pair(compare - 1, 260)) << "compare " << compare;
    }
    Mapper5* m = Board5();
    PPU::mask = PPU::MASK_SHOW_BG;
    m->write8(0x5204, 0x80);
    EXPECT_EQ(FirstIrq().first, 999) << "compare 0 never matches";
}

TEST(Mapper5, ReadingStatusAcknowledges) {
    Mapper5* m = Board5();
    PPU::mask = PPU::MASK_SHOW_BG;
    m->write8(0x5203, 32);
    m->write8(0x5204, 0x80);
    FirstIrq();
    EXPECT_EQ(m->read8(0x5204), 0xC0);
    EXPECT_FALSE(CPU::irqFlag);
    EXPECT_EQ(m->read8(0x5204), 0x40);
}

TEST(Mapper5, EnablingWhilePendingRaisesAtOnceAndDisablingKeepsTheLine) {
    Mapper5* m = Board5();
    PPU::mask = PPU::MASK_SHOW_BG;
    m->write8(0x5203, 5);
    while (PPU::scanline != 10) BoardRom::Cycle();  // past the match, interrupt disabled
    EXPECT_FALSE(CPU::irqFlag);
    EXPECT_TRUE(m->irqPending);
    m->write8(0x5204, 0x80);
    EXPECT_TRUE(CPU::irqFlag);
    m->write8(0x5204, 0x00);
    EXPECT_TRUE(CPU::irqFlag);
}

TEST(Mapper5, InFrameFallsInVerticalBlankAndWithRenderingOff) {
    Mapper5* m = Board5();
    PPU::mask = PPU::MASK_SHOW_BG;
    while (PPU::scanline != 100) BoardRom::Cycle();
    EXPECT_TRUE(m->inFrame);
    PPU::mask = 0;
    BoardRom::Cycle();
    EXPECT_FALSE(m->inFrame);
    PPU::mask = PPU::MASK_SHOW_BG;
    while (PPU::scanline != 245) BoardRom::Cycle();
    EXPECT_FALSE(m->inFrame);
}

TEST(Mapper5, SnapshotRegisterBytes) {
    Mapper5* m = Board5();
    const std::pair<uint16_t, uint8_t> writes[] = {
        {0x5100, 2}, {0x5101, 1}, {0x5105, 0x1B}, {0x5106, 0x44}, {0x5107, 0x02}, {0x5200, 0x91},
        {0x5201, 0x92}, {0x5202, 0x93}, {0x5203, 0x30}, {0x5204, 0x80}, {0x5205, 7}, {0x5206, 9},
        {0x5104, 2}, {0x5113, 5}, {0x5102, 2}, {0x5103, 1}, {0x5130, 3}, {0x5114, 1}, {0x5115, 2},
        {0x5116, 3}, {0x5117, 4}, {0x5120, 0}, {0x5127, 7}, {0x5128, 8}, {0x512B, 11}};
    for (auto [a, v] : writes) m->write8(a, v);
    m->scanlineCounter = 0x21;
    m->workRam[5 * 8192] = 0x55;  // page 5 is not saved
    m->workRam[3] = 0x66;
    m->nametable1[1] = 0x67;
    m->exRam[1023] = 0x68;
    const MAPPER::SaveData d = m->GrabSaveData();
    const uint8_t expected[38] = {2, 1, 0x1B, 0x44, 0x02, 0x91, 0x92, 0x93, 0x21, 0x30, 1, 0, 0, 7, 9,
                                  2, 5, 0, 0, 1, 1, 0xC0, 1, 2, 3, 4, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0xFF, 0xC7, 0xC8, 0xFF, 0xFF, 0xCB};
    for (int i = 0; i < 38; i++) EXPECT_EQ(d.regs[i], expected[i]) << "regs[" << i << "]";
    for (int w = 0; w < 8; w++) {
        const uint32_t offset = uint32_t(d.regs[38 + 3 * w] | d.regs[39 + 3 * w] << 8 | d.regs[40 + 3 * w] << 16);
        EXPECT_EQ(offset, m->bgChrMap[w]) << "window " << w;
    }
    EXPECT_EQ(d.regs[62], 0);
    EXPECT_EQ(d.regs[63], 0);
    EXPECT_EQ(d.prgRam[3], 0x66);
    EXPECT_EQ(d.extraRam[1024 + 1], 0x67);
    EXPECT_EQ(d.extraRam[2048 + 1023], 0x68);

    Mapper5* fresh = Board5();
    fresh->LoadSaveData(d);
    EXPECT_EQ(0, std::memcmp(fresh->GrabSaveData().regs, d.regs, 64));
    EXPECT_EQ(fresh->workRam[3], 0x66);
    EXPECT_EQ(fresh->exRam[1023], 0x68);
}

TEST(Mapper5, RefusesRecordsThatPointOutsideItsMemory) {
    Mapper5* m = Board5();
    std::string reason;
    MAPPER::SaveData good = m->GrabSaveData();
    EXPECT_TRUE(m->CheckSaveData(good, reason)) << reason;
    struct Case {
        int reg;
        uint8_t value;
    };
    for (Case c : {Case{16, 8}, Case{16, 0xFF}, Case{0, 4}, Case{1, 9}, Case{15, 4}, Case{40, 0x04}}) {
        MAPPER::SaveData bad = good;
        bad.regs[c.reg] = c.value;  // regs 40: bits 16-23 of window 0: 256 KB and more
        EXPECT_FALSE(m->CheckSaveData(bad, reason)) << "regs[" << c.reg << "] = " << int(c.value);
        EXPECT_FALSE(reason.empty());
    }
}

}  // namespace
