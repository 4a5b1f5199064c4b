// The debug pictures and the picture debug switches.
#include <gtest/gtest.h>

#include <cstring>

#include "core/boards/nintendo/mmc2_mmc4.h"
#include "core/boards/nintendo/mmc5.h"
#include "core/ppu/palette.h"
#include "core/ppu/viewer.h"
#include "unit/board_rom.h"
#include "unit/helpers.h"

using namespace testing_rom;

namespace {

int nametablePictures = 0, patternPictures = 0;
void CountPictures(const uint32_t*, bool isNametable) { (isNametable ? nametablePictures : patternPictures)++; }

void Fresh(uint8_t flags6) {
    Rom rom(2, 0, 0, flags6);
    PowerOn(rom);
    std::memset(PPU::cgRAM, 0, sizeof PPU::cgRAM);
    for (int i = 0; i < 0x800; i++) PPU::ciRAM[i] = uint8_t(i * 7 + (i >> 10) * 5);  // halves differ
    for (int i = 0; i < 0x2000; i++) PPU::write8(uint16_t(i), uint8_t(i * 13));
    for (int i = 0; i < 32; i++) PPU::cgRAM[i] = uint8_t(i + 1);
}

// The 2-pixel separator covers row/column 0 of the right and lower pictures,
// so blocks are compared from pixel 1 inwards.
bool SameBlock(int x0, int y0, int x1, int y1) {
    for (int y = 0; y < 238; y++)
        for (int x = 0; x < 254; x++)
            if (Viewer::nameTableBuffer[(y0 + y) * 512 + x0 + x] != Viewer::nameTableBuffer[(y1 + y) * 512 + x1 + x])
                return false;
    return true;
}

}  // namespace

TEST(Viewer, NametablePictureFollowsMirroring) {
    Fresh(0x01);  // vertical: top and bottom halves alike
    Viewer::DrawNametableViewer();
    EXPECT_TRUE(SameBlock(1, 1, 1, 241));
    EXPECT_FALSE(SameBlock(1, 1, 257, 1));
    Fresh(0x00);  // horizontal: left and right halves alike
    Viewer::DrawNametableViewer();
    EXPECT_TRUE(SameBlock(1, 1, 257, 1));
    EXPECT_FALSE(SameBlock(1, 1, 1, 241));
    EXPECT_EQ(Viewer::nameTableBuffer[239 * 512 + 100], Palette::GetColor(63));  // separator
}

TEST(Viewer, PatternPictureSwatchesAndRedrawCadence) {
    Fresh(0);
    PPU::cgRAM[4] = 0x30;  // not shown: swatch 0 of every palette is the backdrop
    Viewer::DrawPatternTableViewer();
    const uint32_t backdrop = Palette::GetColor(PPU::cgRAM[0]);
    for (int i = 0; i < 8; i++) {
        const int x = (1 + 5 * (i % 4)) * 12, y = i < 4 ? 136 : 152;
        EXPECT_EQ(Viewer::patternTableBuffer[y * 256 + x], backdrop) << i;
        EXPECT_EQ(Viewer::patternTableBuffer[(y + 11) * 256 + x + 12], Palette::GetColor(PPU::cgRAM[4 * i + 1])) << i;
    }

    Host::newDebugFrame = CountPictures;
    nametablePictures = patternPictures = 0;
    PPU::debugCounter = 0;
    PPU::ToggleNametableViewer(true);
    for (int f = 0; f < 91; f++) PPU::DrawDebugFrame();
    EXPECT_EQ(nametablePictures, 3);  // frames 31, 61 and 91
    EXPECT_EQ(patternPictures, 0);
    PPU::ToggleNametableViewer(false);
    Host::newDebugFrame = nullptr;
}

// The pictures read video memory without the board seeing the reads: board
// 9's latches, which pattern reads of tiles $FD and $FE flip, stay where the
// game left them, and so does the bank each half shows.
TEST(Viewer, PicturesLeaveBoard9sLatchesAlone) {
    auto* m = BoardRom::Insert<Mapper9>(BoardRom::Make(9, 8, 16));
    m->write8(0xB000, 1), m->write8(0xC000, 2), m->write8(0xD000, 3), m->write8(0xE000, 4);
    m->chr_read8(0x0FD8), m->chr_read8(0x1FD8);  // both latches at $FD
    for (int i = 0; i < 0x800; i++) PPU::ciRAM[i] = uint8_t(0xF8 + i % 8);  // tiles $F8-$FF
    uint32_t chrMap[8];
    std::memcpy(chrMap, m->chrMap, sizeof chrMap);
    for (void (*draw)() : {Viewer::DrawPatternTableViewer, Viewer::DrawNametableViewer}) {
        draw();
        EXPECT_EQ(m->latch0, 0xFD);
        EXPECT_EQ(m->latch1, 0xFD);
        EXPECT_EQ(std::memcmp(chrMap, m->chrMap, sizeof chrMap), 0);
    }
}

// Board 5 with extended attributes: a nametable read takes the tile's
// attribute and CHR bank from its extended RAM. The nametable picture reads
// none of that state, yet shows each tile with its own palette and bank.
TEST(Viewer, NametablePictureLeavesBoard5AsItWas) {
    auto* m = BoardRom::Insert<Mapper5>(BoardRom::Make(5, 16, 32));
    m->write8(0x5104, 1);     // extended attributes
    m->write8(0x5105, 0x00);  // every nametable from the first on-board one
    std::memset(m->nametable0, 0, sizeof m->nametable0);  // every tile is tile 0
    for (int i = 0; i < 0x3C0; i++) m->exRam[i] = uint8_t((i % 4) << 6 | i % 64);
    m->exAttribute = 0x55;
    m->MapChrBG(4, 0, 7);
    m->MapChrBG(4, 1, 9);
    std::memset(PPU::cgRAM, 0, sizeof PPU::cgRAM);
    for (int i = 0; i < 32; i++) PPU::cgRAM[i] = uint8_t(i);
    const auto before = m->GrabSaveData();
    const uint8_t exAttribute = m->exAttribute, exChrBank = m->exChrBank;
    uint32_t bgChrMap[8];
    std::memcpy(bgChrMap, m->bgChrMap, sizeof bgChrMap);

    Viewer::DrawNametableViewer();
    EXPECT_EQ(m->exAttribute, exAttribute);
    EXPECT_EQ(m->exChrBank, exChrBank);
    EXPECT_EQ(std::memcmp(bgChrMap, m->bgChrMap, sizeof bgChrMap), 0);
    const auto after = m->GrabSaveData();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    // Tile 0's pattern bytes are the number of the 1 KB page they are in:
    // tile i shows 4 KB bank i % 64's (page 4 * (i % 64)) in both planes, in
    // palette i % 4.
    for (int i : {1, 2, 3, 5, 6}) {
        const uint8_t pattern = uint8_t(4 * (i % 64));
        for (int c = 0; c < 8; c++) {
            const bool set = (pattern >> (7 - c)) & 1;
            const uint8_t colour = set ? PPU::cgRAM[4 * (i % 4) + 3] : PPU::cgRAM[0];
            EXPECT_EQ(Viewer::nameTableBuffer[2 * 512 + i * 8 + c], Palette::GetColor(colour)) << i << " " << c;
        }
    }
}

TEST(DebugSwitches, TogglesAndTheirPixels) {
    EXPECT_TRUE(PPU::ToggleDisableSpriteOffset());
    EXPECT_TRUE(PPU::bDebugDisableSpriteOffsetY);
    EXPECT_FALSE(PPU::ToggleDisableSpriteOffset());
    EXPECT_FALSE(PPU::bDebugDisableSpriteOffsetY);

    // A sprite's clear pixels show colour $24 with "Disable Sprite Alpha";
    // its opaque ones turn magenta with "Highlight Sprites".
    Rom rom(2, 0);
    PowerOn(rom);
    std::memset(PPU::ciRAM, 0, sizeof PPU::ciRAM);
    for (int r = 0; r < 8; r++) PPU::write8(uint16_t(16 + r), 0xF0);  // tile 1: left half opaque
    for (int i = 0; i < 64; i++) PPU::oamMem[4 * i] = 0xFF;
    PPU::oamMem[0] = 20, PPU::oamMem[1] = 1, PPU::oamMem[2] = 0, PPU::oamMem[3] = 40;
    PPU::mask = 0x1E;
    EXPECT_TRUE(PPU::ToggleFillSprites());
    EXPECT_TRUE(PPU::ToggleHighlightSprites());
    do PPU::Execute(); while (!(PPU::scanline == 240 && PPU::ppuCycle == 1));
    EXPECT_EQ(PPU::pixelBuffer[21 * 256 + 40], 0xFF00FFu);
    EXPECT_EQ(PPU::pixelBuffer[21 * 256 + 45], Palette::GetColor(0x24));
    EXPECT_FALSE(PPU::ToggleFillSprites());
    EXPECT_FALSE(PPU::ToggleHighlightSprites());
}
