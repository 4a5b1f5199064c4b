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
};
extern SpriteLine line;

// Colour of each palette entry (greyscale and colour set applied), rebuilt at
// the start of every line and at once by palette and mask writes.
extern uint32_t paletteCache[32];
void RefreshPaletteCache();

// Outputs pixel x (dot - 2) on lines 0-239, then shifts the background registers.
[[gnu::always_inline]] inline void ComposePixelAt(unsigned x) {
    if (scanline >= 0 && scanline <= 239 && x < 256) {
        int bg = 0;
        if ((mask & MASK_SHOW_BG) && ((mask & MASK_BG_LEFT) || x >= 8)) {
            const int shift = 15 - fineX;
            int p = ((bgShiftHigh >> shift) & 1) << 1 | ((bgShiftLow >> shift) & 1);
            if (p) {
                const int ashift = 7 - fineX;
                bg = p | (((attrShiftHigh >> ashift) & 1) << 1 | ((attrShiftLow >> ashift) & 1)) << 2;
            }
        }
        int spr = 0;
        bool behind = false, fill = false, highlight = false;
        if ((mask & MASK_SHOW_SPRITES) && ((mask & MASK_SPRITE_LEFT) || x >= 8)) {
            const uint8_t f = line.flags[x];
            spr = line.color[x];
            behind = f & LINE_BEHIND;
            fill = bDebugFillSprites && (f & LINE_TRANSPARENT);
            highlight = bDebugHighlightSprites && (f & LINE_OPAQUE);
            if ((f & LINE_ZERO) && bg != 0 && x != 255 && (mask & MASK_SHOW_BG)) status |= STATUS_SPRITE0;
        }
        if (bDebugDisableBackground) bg = 0;
        int c = bg;
        if (spr != 0 && (bg == 0 || !behind)) c = spr;
        if (!EitherRendering()) c = 0;
        uint32_t rgb;
        if (bDebugFillSprites || bDebugRandomizeColor) {
            uint8_t colour = GetPalette(uint16_t(0x3F00 + c));
            if (fill) colour = 0x24;
            rgb = highlight ? 0xFF00FF : Palette::GetColor(colour);
            if (bDebugRandomizeColor && rgb != 0) {
                int colour2 = colour + int(Host::GetFrameCount(30) % 64);
                rgb = uint32_t(double(float(rgb)) * 0.5 + double(float(Palette::GetColor(colour2))) * 0.5);
            }
        } else {
            rgb = highlight ? 0xFF00FF : paletteCache[c];
        }
        pixelBuffer[scanline * 256 + x] = rgb;
    }
    bgShiftLow = uint16_t(bgShiftLow << 1);
    bgShiftHigh = uint16_t(bgShiftHigh << 1);
    attrShiftLow = uint8_t(attrShiftLow << 1 | attrLatchLow);
    attrShiftHigh = uint8_t(attrShiftHigh << 1 | attrLatchHigh);
}

[[gnu::always_inline]] inline void ComposePixel() { ComposePixelAt(uint16_t(ppuCycle - 2)); }

}  // namespace PPU
