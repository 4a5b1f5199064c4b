// PPU registers, video memory, the dot pipeline, sprites and pixel output.
#include <gtest/gtest.h>

#include <cstring>

#include "core/boards/discrete.h"
#include "core/ppu/dots.h"
#include "core/ppu/fast/fast.h"
#include "core/ppu/palette.h"
#include "core/ppu/ppu.h"
#include "unit/helpers.h"

using namespace testing_rom;

namespace {

void Fresh(int mirrorFlags = 0) {
    Rom rom(2, 0, 0, uint8_t(mirrorFlags));  // CHR RAM, so tests can draw tiles
    PowerOn(rom);
    std::memset(PPU::cgRAM, 0, sizeof PPU::cgRAM);
    std::memset(PPU::ciRAM, 0, sizeof PPU::ciRAM);  // tile 0, palette 0 everywhere
}

void SetAddress(uint16_t a) {
    PPU::ReadMemory(0x2002);
    PPU::WriteMemory(0x2006, uint8_t(a >> 8));
    PPU::WriteMemory(0x2006, uint8_t(a));
}

int frames = 0;
void CountFrame(const uint32_t*) { frames++; }

int scanlineSignals = 0;
class CountingBoard : public Mapper0 {
public:
    using Mapper0::Mapper0;
    void SignalScanline() override { scanlineSignals++; }
};

}  // namespace

TEST(PpuRegisters, StatusReadClearsVblankAndToggle) {
    Fresh();
    PPU::WriteMemory(0x2001, 0x1E);
    PPU::status = 0xC0;
    PPU::WriteMemory(0x2005, 0x11);  // toggle now set
    uint8_t v = PPU::ReadMemory(0x2002);
    EXPECT_EQ(v, 0xC0 | (0x11 & 0x1F));  // low bits from the latch
    EXPECT_EQ(PPU::ReadMemory(0x2002) & 0x80, 0);
    // The toggle was cleared: the next $2005 write is the first again.
    PPU::WriteMemory(0x2005, 0x08);
    EXPECT_EQ(PPU::tempAddr.coarseX(), 1u);
    // Write-only registers read back the latch.
    PPU::WriteMemory(0x2001, 0x5A);
    for (uint16_t r : {0x2000, 0x2001, 0x2003, 0x2005, 0x2006}) EXPECT_EQ(PPU::ReadMemory(r), 0x5A) << r;
}

TEST(PpuRegisters, EnablingNmiDuringVblankRaisesItOnce) {
    Fresh();
    CPU::nmiFlag = false;
    PPU::status = PPU::STATUS_VBLANK;
    PPU::WriteMemory(0x2000, 0x80);
    EXPECT_TRUE(CPU::nmiFlag);
    CPU::nmiFlag = false;
    PPU::WriteMemory(0x2000, 0x80);
    EXPECT_FALSE(CPU::nmiFlag);
}

TEST(PpuRegisters, DataPortBufferAndIncrements) {
    Fresh();
    PPU::write8(0x2400, 0x11);
    PPU::write8(0x2401, 0x22);
    PPU::write8(0x2420, 0x33);
    SetAddress(0x2400);
    PPU::ReadMemory(0x2007);  // old buffer
    EXPECT_EQ(PPU::ReadMemory(0x2007), 0x11);
    EXPECT_EQ(PPU::ReadMemory(0x2007), 0x22);
    PPU::WriteMemory(0x2000, PPU::CTRL_INCREMENT);
    SetAddress(0x2400);
    PPU::ReadMemory(0x2007);
    PPU::ReadMemory(0x2007);
    EXPECT_EQ(PPU::ReadMemory(0x2007), 0x33);
    // Palette reads come at once and also fill the buffer.
    PPU::WriteMemory(0x2000, 0);
    PPU::cgRAM[1] = 0x2A;
    SetAddress(0x3F01);
    EXPECT_EQ(PPU::ReadMemory(0x2007), 0x2A);
    SetAddress(0x2400);
    EXPECT_EQ(PPU::ReadMemory(0x2007), 0x2A);
    // Wrapping of the 14-bit address.
    SetAddress(0x3FFF);
    PPU::WriteMemory(0x2007, 0);
    EXPECT_EQ(PPU::vRamAddr.addr & 0x3FFF, 0u);
    PPU::WriteMemory(0x2000, PPU::CTRL_INCREMENT);
    SetAddress(0x3FE0);
    PPU::WriteMemory(0x2007, 0);
    EXPECT_EQ(PPU::vRamAddr.addr & 0x3FFF, 0u);
    // A first $2006 write keeps six bits.
    PPU::ReadMemory(0x2002);
    PPU::WriteMemory(0x2006, 0xFF);
    EXPECT_EQ(PPU::tempAddr.addr >> 8, 0x3Fu);
}

TEST(PpuMemory, PaletteFoldingAndGreyscale) {
    Fresh();
    SetAddress(0x3F10);
    PPU::WriteMemory(0x2007, 0x2C);
    EXPECT_EQ(PPU::cgRAM[0], 0x2C);
    EXPECT_EQ(PPU::GetPalette(0x3F00), 0x2C);
    EXPECT_EQ(PPU::GetPalette(0x3F10), 0x2C);
    for (uint16_t a : {0x3F14, 0x3F18, 0x3F1C}) {
        PPU::write8(a, 0x15);
        EXPECT_EQ(PPU::cgRAM[a & 0x0F], 0x15);
    }
    PPU::WriteMemory(0x2001, PPU::MASK_GREYSCALE);
    EXPECT_EQ(PPU::GetPalette(0x3F00), 0x20);
}

TEST(PpuMemory, MirroringModes) {
    struct Case {
        int32_t mode;
        uint16_t write, read;
    } cases[] = {
        {PPU::HORIZONTAL, 0x2400, 0x2000},   {PPU::VERTICAL, 0x2400, 0x2C00},
        {PPU::SINGLE_UPPER, 0x2000, 0x2400}, {PPU::SINGLE_UPPER, 0x2000, 0x2C00},
        {PPU::SINGLE_UPPER, 0x2000, 0x3000}, {PPU::SINGLE_LOWER, 0x2C05, 0x2005},
    };
    for (const Case& c : cases) {
        Fresh();
        PPU::SetMirrorMode(c.mode);
        PPU::write8(c.write, 0x99);
        EXPECT_EQ(PPU::read8(c.read), 0x99) << c.mode << " " << std::hex << c.read;
    }
    PPU::SetMirrorMode(PPU::SINGLE_UPPER);
    PPU::write8(0x2000, 0x44);
    EXPECT_EQ(PPU::ciRAM[0x400], 0x44);
    // Board-held nametables: a board without them answers 0.
    PPU::DisableCIRAM(true);
    EXPECT_EQ(PPU::read8(0x2000), 0);
    PPU::DisableCIRAM(false);
    EXPECT_EQ(PPU::DebugReadMemory(0x2000), PPU::ctrl);
    EXPECT_EQ(PPU::read8(0x4000), 0);  // above the 14-bit space
}

TEST(PpuPipeline, FrameLengthsAndVblank) {
    Fresh();
    frames = 0;
    Host::newFrame = CountFrame;
    for (int i = 0; i < 89342; i++) PPU::Execute();
    EXPECT_EQ(PPU::scanline, -1);
    EXPECT_EQ(PPU::ppuCycle, 0);
    EXPECT_FALSE(PPU::isEvenFrame);
    EXPECT_EQ(frames, 1);
    // Odd frame with rendering: one dot shorter.
    PPU::mask = PPU::MASK_SHOW_BG;
    for (int i = 0; i < 89341; i++) PPU::Execute();
    EXPECT_EQ(PPU::scanline, -1);
    EXPECT_EQ(PPU::ppuCycle, 0);
    // Vertical blank starts on the dot that processes line 241, dot 1.
    PPU::mask = 0;
    while (!(PPU::scanline == 241 && PPU::ppuCycle == 1)) PPU::Execute();
    EXPECT_EQ(PPU::status & 0x80, 0);
    PPU::ctrl = PPU::CTRL_NMI;
    CPU::nmiFlag = false;
    PPU::Execute();
    EXPECT_NE(PPU::status & 0x80, 0);
    EXPECT_TRUE(CPU::nmiFlag);
    Host::newFrame = nullptr;
}

TEST(PpuPipeline, ScanlineSignalOnlyWhileRendering) {
    Rom rom;
    PowerOn(rom);
    Cartridge::mapper = std::make_unique<CountingBoard>(rom.image);
    for (uint8_t m : {uint8_t(0x08), uint8_t(0x00)}) {
        PPU::mask = m;
        scanlineSignals = 0;
        do PPU::Execute(); while (!(PPU::scanline == -1 && PPU::ppuCycle == 0));
        EXPECT_EQ(scanlineSignals, m ? 241 : 0);
    }
    PPU::scanline = -1;
    EXPECT_EQ(PPU::GetScanline(), 0);
    PPU::scanline = 240;
    EXPECT_EQ(PPU::GetScanline(), 240);
}

// The vertical scroll step at dot 256 of a rendered line: fine Y counts up
// to 7, then coarse Y steps. Past row 29, the last of a nametable, it wraps
// to row 0 of the nametable below (bit 1 of the nametable select flips);
// past row 31, reachable only through the attribute rows by a $2005 or
// $2006 write, it wraps to row 0 of the same one. Stepped dot by dot, and
// through the lazily run PPU's last tile of the line (dots 250-257).
TEST(PpuPipeline, VerticalScrollWrapsPastRow29IntoTheNametableBelowAndPast31IntoTheSame) {
    struct Case {
        uint32_t fineY, coarseY, table;  // before dot 256
        uint32_t fineYAfter, coarseYAfter, tableAfter;
    } cases[] = {
        {3, 29, 0, 4, 29, 0}, {7, 5, 0, 0, 6, 0},   {7, 28, 2, 0, 29, 2}, {7, 29, 0, 0, 0, 2}, {7, 29, 2, 0, 0, 0},
        {7, 29, 1, 0, 0, 3},  {7, 29, 3, 0, 0, 1},  {7, 30, 0, 0, 31, 0}, {7, 31, 0, 0, 0, 0}, {7, 31, 2, 0, 0, 2},
        {7, 31, 3, 0, 0, 3},
    };
    const auto vertical = [](uint32_t fineY, uint32_t coarseY, uint32_t table) {
        return fineY << 12 | (table & 2) << 10 | coarseY << 5;  // the bits dot 256 steps (v AND $7BE0)
    };
    for (bool lazy : {false, true}) {
        for (const Case& c : cases) {
            Fresh();
            PPU::mask = PPU::MASK_SHOW_BG;
            PPU::scanline = 10;
            PPU::ppuCycle = lazy ? PPU::Dots::kLastTileDot : PPU::Dots::kVertScrollDot;
            PPU::vRamAddr.addr = c.fineY << 12 | c.table << 10 | c.coarseY << 5 | 7;
            PPU::tempAddr.addr = PPU::vRamAddr.addr;  // dot 257 copies its horizontal bits back
            if (lazy) PPU::RunDots(PPU::Dots::kSpriteEvalDot + 1 - PPU::Dots::kLastTileDot);
            else PPU::Execute();
            EXPECT_EQ(PPU::vRamAddr.addr & 0x7BE0, vertical(c.fineYAfter, c.coarseYAfter, c.tableAfter))
                << "fine Y " << c.fineY << ", coarse Y " << c.coarseY << ", nametable " << c.table
                << (lazy ? ", lazy" : "");
        }
    }
}

// Draws a frame with a solid background tile and some sprites and returns pixels.
namespace {

void SolidTile(int tile, uint8_t low, uint8_t high, int base = 0) {
    for (int r = 0; r < 8; r++) {
        PPU::write8(uint16_t(base + tile * 16 + r), low);
        PPU::write8(uint16_t(base + tile * 16 + r + 8), high);
    }
}

void RunOneFrame() {
    do PPU::Execute(); while (!(PPU::scanline == 240 && PPU::ppuCycle == 1));
}

void PlaceSprite(int i, uint8_t y, uint8_t tile, uint8_t attr, uint8_t x) {
    PPU::oamMem[4 * i] = y;
    PPU::oamMem[4 * i + 1] = tile;
    PPU::oamMem[4 * i + 2] = attr;
    PPU::oamMem[4 * i + 3] = x;
}

}  // namespace

TEST(Sprites, SixteenPerLineAndOverflow) {
    for (int count : {16, 17}) {
        Fresh();
        SolidTile(1, 0xFF, 0x00);
        for (int i = 0; i < 64; i++) PlaceSprite(i, 0xFF, 1, 0, 0);
        for (int i = 0; i < count; i++) PlaceSprite(i, 99, 1, 0, uint8_t(i * 8));
        PPU::cgRAM[0x11] = 0x30;
        PPU::mask = PPU::MASK_SHOW_SPRITES | PPU::MASK_SPRITE_LEFT;
        RunOneFrame();
        const uint32_t white = Palette::GetColor(0x30);
        for (int i = 0; i < 16; i++) EXPECT_EQ(PPU::pixelBuffer[100 * 256 + i * 8], white) << i;
        EXPECT_NE(PPU::pixelBuffer[100 * 256 + 16 * 8], white);  // the 17th is dropped
        EXPECT_NE(PPU::status & PPU::STATUS_OVERFLOW, 0);
        EXPECT_NE(PPU::pixelBuffer[99 * 256], white);  // drawn from line y + 1
    }
}

TEST(Sprites, ZeroHitEdgesAndPriority) {
    struct Case {
        uint8_t x;
        bool hit;
    } cases[] = {{254, true}, {255, false}};
    for (const Case& c : cases) {
        Fresh();
        SolidTile(0, 0xFF, 0x00);       // background: opaque everywhere
        SolidTile(1, 0x01, 0x00, 0);    // sprite: only its rightmost column
        for (int i = 0; i < 64; i++) PlaceSprite(i, 0xFF, 1, 0, 0);
        PlaceSprite(0, 50, 1, PPU::ATTR_BEHIND, uint8_t(c.x - 7));
        PPU::mask = 0x1E;
        RunOneFrame();
        EXPECT_EQ((PPU::status & PPU::STATUS_SPRITE0) != 0, c.hit) << int(c.x);
    }

    // OAM 3 behind the background and OAM 5 in front, both opaque: background shows.
    Fresh();
    SolidTile(0, 0xFF, 0x00);
    SolidTile(1, 0xFF, 0xFF);
    for (int i = 0; i < 64; i++) PlaceSprite(i, 0xFF, 1, 0, 0);
    PlaceSprite(3, 50, 1, PPU::ATTR_BEHIND, 100);
    PlaceSprite(5, 50, 1, 0, 100);
    PPU::cgRAM[0x01] = 0x16;
    PPU::cgRAM[0x13] = 0x2A;
    PPU::mask = 0x1E;
    RunOneFrame();
    EXPECT_EQ(PPU::pixelBuffer[51 * 256 + 102], Palette::GetColor(0x16));
}

TEST(Sprites, TallSpritesTakeBothTiles) {
    for (bool flip : {false, true}) {
        Fresh();
        SolidTile(0x24, 0xFF, 0x00, 0x1000);  // top half: colour 1
        SolidTile(0x25, 0x00, 0xFF, 0x1000);  // bottom half: colour 2
        for (int i = 0; i < 64; i++) PlaceSprite(i, 0xFF, 1, 0, 0);
        PlaceSprite(0, 40, 0x25, flip ? PPU::ATTR_FLIP_V : 0, 64);
        PPU::cgRAM[0x11] = 0x11;
        PPU::cgRAM[0x12] = 0x22;
        PPU::ctrl = PPU::CTRL_SPRITE_SIZE;
        PPU::mask = 0x1E;
        RunOneFrame();
        EXPECT_EQ(PPU::pixelBuffer[41 * 256 + 64], Palette::GetColor(flip ? 0x22 : 0x11));
        EXPECT_EQ(PPU::pixelBuffer[56 * 256 + 64], Palette::GetColor(flip ? 0x11 : 0x22));
    }
}

// Rendering leaves the OAM address at 0 on every line (the sprite fetches of
// dots 257-320), so a program that writes its sprites through $2004 in each
// vertical blank without setting $2003 writes them to the same place every
// frame; with rendering off the address stays where the writes left it.
TEST(Sprites, RenderingLeavesOamAddressAtZero) {
    for (bool rendering : {true, false}) {
        for (bool lazy : {false, true}) {
            Fresh();
            PPU::mask = rendering ? 0x18 : 0;
            PPU::WriteMemory(0x2003, 0x80);
            for (uint8_t b : {1, 2, 3, 4}) PPU::WriteMemory(0x2004, b);
            if (lazy) PPU::RunDots(PPU::Dots::Position(240, 1));
            else RunOneFrame();
            EXPECT_EQ(PPU::oamAddress, rendering ? 0x00 : 0x84) << rendering << lazy;
            PPU::WriteMemory(0x2004, 0x55);
            EXPECT_EQ(PPU::oamMem[rendering ? 0x00 : 0x84], 0x55) << rendering << lazy;
        }
    }
}

// Sprite memory keeps all eight bits of the position and tile bytes, but the
// attribute byte has no bits 2-4 (a program reading OAM back through $2004
// sees them as 0).
TEST(Sprites, AttributeBytesHaveNoBitsTwoToFour) {
    Fresh();
    PPU::WriteMemory(0x2003, 0xFC);
    for (int i = 0; i < 8; i++) PPU::WriteMemory(0x2004, 0xFF);  // sprite 63, then wraps to sprite 0
    const uint8_t expected[4] = {0xFF, 0xFF, 0xE3, 0xFF};
    for (int i = 0; i < 4; i++) {
        for (uint8_t at : {uint8_t(0xFC + i), uint8_t(i)}) {
            PPU::WriteMemory(0x2003, at);
            EXPECT_EQ(PPU::ReadMemory(0x2004), expected[i]) << int(at);
        }
    }
}

TEST(Pixels, RenderingOffShowsBackdropAndClipping) {
    Fresh();
    PPU::cgRAM[0] = 0x21;
    PPU::mask = 0;
    RunOneFrame();
    for (int i : {0, 1000, 61439}) EXPECT_EQ(PPU::pixelBuffer[i], Palette::GetColor(0x21));

    // Left-column clipping of the background.
    Fresh();
    SolidTile(0, 0xFF, 0x00);
    PPU::cgRAM[0] = 0x0F;
    PPU::cgRAM[1] = 0x30;
    PPU::mask = PPU::MASK_SHOW_BG;
    RunOneFrame();
    EXPECT_EQ(PPU::pixelBuffer[10 * 256 + 7], Palette::GetColor(0x0F));
    EXPECT_EQ(PPU::pixelBuffer[10 * 256 + 8], Palette::GetColor(0x30));
}

// A picture scrolled down to row 29 of the first nametable shows that row
// on its first eight lines and the nametable below it ($2800) from the
// ninth on; scrolled to row 31 (an attribute row) it shows row 0 of the
// same nametable from the ninth line on. Horizontal mirroring: $2000 and
// $2800 are the two tables.
TEST(Pixels, ScrollingPastRow29ShowsTheNametableBelow) {
    struct Case {
        uint8_t scrollY;
        uint8_t line4, line12;  // the colours shown on lines 4 and 12
    } cases[] = {{232, 0x16, 0x2A}, {248, 0x0F, 0x16}};
    for (bool lazy : {false, true}) {
        for (const Case& c : cases) {
            Fresh();
            SolidTile(1, 0xFF, 0x00);                       // colour 1
            SolidTile(2, 0x00, 0xFF);                       // colour 2
            std::memset(PPU::ciRAM, 1, 0x3C0);              // $2000: tile 1 in every row
            std::memset(PPU::ciRAM + 0x400, 2, 0x3C0);      // $2800: tile 2 in every row
            PPU::cgRAM[0] = 0x0F;
            PPU::cgRAM[1] = 0x16;
            PPU::cgRAM[2] = 0x2A;
            PPU::ReadMemory(0x2002);
            PPU::WriteMemory(0x2005, 0);
            PPU::WriteMemory(0x2005, c.scrollY);
            PPU::WriteMemory(0x2001, PPU::MASK_SHOW_BG | PPU::MASK_BG_LEFT);
            if (lazy) PPU::RunDots(PPU::Dots::Position(240, 1));
            else RunOneFrame();
            EXPECT_EQ(PPU::pixelBuffer[4 * 256 + 100], Palette::GetColor(c.line4)) << int(c.scrollY) << lazy;
            EXPECT_EQ(PPU::pixelBuffer[12 * 256 + 100], Palette::GetColor(c.line12)) << int(c.scrollY) << lazy;
        }
    }
}

// A palette write shows from the dot it lands on, in the lazily run PPU as
// dot by dot: the pixels before it keep the old colours, also within a tile,
// and a write to a backdrop mirror ($3F10) changes the backdrop.
TEST(Pixels, PaletteWritesShowFromTheirDot) {
    using PPU::Dots::Position;
    Fresh();
    SolidTile(1, 0xF0, 0x00);  // four pixels of colour 1, four of the backdrop
    std::memset(PPU::ciRAM, 1, 0x3C0);
    PPU::cgRAM[0] = 0x0F;
    PPU::cgRAM[1] = 0x30;
    PPU::mask = PPU::MASK_SHOW_BG | PPU::MASK_BG_LEFT;
    RunOneFrame();
    PPU::RunDots(PPU::Dots::kFrameDots - Position(240, 1));
    const bool shortLine = !PPU::isEvenFrame;
    PPU::RunDots(Position(100, 133) - (shortLine ? 1 : 0));  // up to pixel 131
    ASSERT_EQ(PPU::scanline, 100);
    ASSERT_EQ(PPU::ppuCycle, 133);
    PPU::write8(0x3F01, 0x16);
    PPU::write8(0x3F10, 0x21);
    PPU::RunDots(Position(240, 1) - Position(100, 133));
    const uint32_t* line = &PPU::pixelBuffer[100 * 256];
    EXPECT_EQ(line[127], Palette::GetColor(0x0F));
    EXPECT_EQ(line[130], Palette::GetColor(0x30));
    EXPECT_EQ(line[131], Palette::GetColor(0x16));
    EXPECT_EQ(line[132], Palette::GetColor(0x21));
    EXPECT_EQ(line[-256 + 4], Palette::GetColor(0x0F));
    EXPECT_EQ(line[256], Palette::GetColor(0x16));
    EXPECT_EQ(line[256 + 4], Palette::GetColor(0x21));
}

TEST(PpuSnapshot, GrabAndLoadRoundTrip) {
    Fresh();
    PPU::mask = 0x1E;
    for (int i = 0; i < 12345; i++) PPU::Execute();
    PPU::SaveData a = PPU::GrabSaveData();
    for (int i = 0; i < 5000; i++) PPU::Execute();
    PPU::LoadSaveData(a);
    PPU::SaveData b = PPU::GrabSaveData();
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}
