// The per-dot pixel composer, shared by the pipeline (which inlines it on the
// hot path) and the sprite code (which fills the line's sprite pixels).
#pragma once

#include <cstdint>

#include "host.h"
#include "palette.h"
#include "ppu.h"

namespace PPU {

enum LineFlag : uint8_t {
    LINE_BEHIND = 0x01,       // the deciding opaque sprite is behind the background
    LINE_ZERO = 0x02,         // sprite 0 is opaque here
    LINE_OPAQUE = 0x04,       // some sprite is opaque here
    LINE_TRANSPARENT = 0x08,  // some sprite covers this column with a clear pixel
};

// The sprite pixels of the line being drawn, worked out once per line.
struct SpriteLine {
    uint8_t color[256];  // 16 + palette index of the deciding sprite, or 0
    uint8_t flags[256];
    uint32_t tiles;  // bit t: some sprite covers a column of tile t (x 8t to 8t + 7)
    // The columns where sprite 0 is opaque lie within zeroFirst..zeroLast
    // (zeroFirst > zeroLast: nowhere), so a hit can happen only there.
    int16_t zeroFirst, zeroLast;
};
extern SpriteLine spriteLine;

// Colour of each palette entry (greyscale and colour set applied), rebuilt
// by palette and mask writes, at the start of every frame, and at the start
// of a line when the colour set changed.
extern uint32_t paletteCache[32];
extern int32_t paletteCacheSet;  // the colour set paletteCache was built for
void RefreshPaletteCache();

// Colour of picture pixel x over background palette index bg (0: transparent),
// with the line's sprites, priorities, sprite 0 hit and the debug switches.
[[gnu::always_inline]] inline uint32_t PixelColor(unsigned x, int bg) {
    int spr = 0;
    bool behind = false, fill = false, highlight = false;
    if ((mask & MASK_SHOW_SPRITES) && ((mask & MASK_SPRITE_LEFT) || x >= 8)) {
        const uint8_t f = spriteLine.flags[x];
        spr = spriteLine.color[x];
        behind = f & LINE_BEHIND;
        fill = bDebugFillSprites && (f & LINE_TRANSPARENT);
        highlight = bDebugHighlightSprites && (f & LINE_OPAQUE);
        if ((f & LINE_ZERO) && bg != 0 && x != 255 && (mask & MASK_SHOW_BG)) status |= STATUS_SPRITE0;
    }
    if (bDebugDisableBackground) bg = 0;
    int c = bg;
    if (spr != 0 && (bg == 0 || !behind)) c = spr;
    if (!EitherRendering()) c = 0;
    if (bDebugFillSprites || bDebugRandomizeColor) {
        uint8_t colour = GetPalette(uint16_t(0x3F00 + c));
        if (fill) colour = 0x24;
        uint32_t rgb = highlight ? 0xFF00FF : Palette::GetColor(colour);
        if (bDebugRandomizeColor && rgb != 0) {
            int colour2 = colour + int(Host::GetFrameCount(30) % 64);
            rgb = uint32_t(double(float(rgb)) * 0.5 + double(float(Palette::GetColor(colour2))) * 0.5);
        }
        return rgb;
    }
    return highlight ? 0xFF00FF : paletteCache[c];
}

// Background palette index of the pixel k dots after the current one, from
// the shift registers as they are now (k + fineX < 16); the attribute bits
// beyond the register come from the latches that shift in.
[[gnu::always_inline]] inline int BackgroundAt(int k) {
    const int b = 15 - fineX - k;
    const int p = ((bgShiftHigh >> b) & 1) << 1 | ((bgShiftLow >> b) & 1);
    if (!p) return 0;
    const int a = 7 - fineX - k;
    const int hi = a >= 0 ? (attrShiftHigh >> a) & 1 : attrLatchHigh;
    const int lo = a >= 0 ? (attrShiftLow >> a) & 1 : attrLatchLow;
    return p | (hi << 1 | lo) << 2;
}

[[gnu::always_inline]] inline bool BackgroundShown(unsigned x) {
    return (mask & MASK_SHOW_BG) && ((mask & MASK_BG_LEFT) || x >= 8);
}

// Outputs pixel x (dot - 2) on lines 0-239, then shifts the background registers.
[[gnu::always_inline]] inline void ComposePixelAt(unsigned x) {
    if (scanline >= 0 && scanline <= 239 && x < 256) {
        pixelBuffer[scanline * 256 + x] = PixelColor(x, BackgroundShown(x) ? BackgroundAt(0) : 0);
    }
    bgShiftLow = uint16_t(bgShiftLow << 1);
    bgShiftHigh = uint16_t(bgShiftHigh << 1);
    attrShiftLow = uint8_t(attrShiftLow << 1 | attrLatchLow);
    attrShiftHigh = uint8_t(attrShiftHigh << 1 | attrLatchHigh);
}

[[gnu::always_inline]] inline void ComposePixel() { ComposePixelAt(uint16_t(ppuCycle - 2)); }

}  // namespace PPU
