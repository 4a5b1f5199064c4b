// Sprite evaluation and fetches, and the composition of every picture pixel.
//
// The sprites drawn on a line are fixed once their pattern bytes are fetched
// (dot 321 of the line before), so their pixels are worked out once per line
// into `line`; each picture pixel then needs one lookup instead of a walk over
// the sixteen slots. The mask register is still applied per pixel.
#include <cstring>

#include "host.h"
#include "palette.h"
#include "ppu.h"

namespace PPU {

Sprite secOAM[16];
Sprite oam[16];

bool bDebugHighlightSprites, bDebugDisableBackground, bDebugDisableSpriteOffsetX,
    bDebugDisableSpriteOffsetY, bDebugFillSprites, bDebugRandomizeColor;

namespace {

enum LineFlag : uint8_t {
    LINE_BEHIND = 0x01,       // the deciding opaque sprite is behind the background
    LINE_ZERO = 0x02,         // sprite 0 is opaque here
    LINE_OPAQUE = 0x04,       // some sprite is opaque here
    LINE_TRANSPARENT = 0x08,  // some sprite covers this column with a clear pixel
};

struct SpriteLine {
    uint8_t color[256];  // 16 + palette index of the deciding sprite, or 0
    uint8_t flags[256];
};
SpriteLine line;

// Pattern bit of a sprite for screen column x, c columns into the sprite.
inline int PatternBit(const Sprite& s, unsigned x, unsigned c) {
    bool flip = s.attr & ATTR_FLIP_H;
    if (bDebugDisableSpriteOffsetX) return flip ? int(x % 8) : int((255 - x) % 8);
    if (flip) c ^= 7;
    return int(7 - c);
}

}  // namespace

void RebuildSpriteLine() {
    std::memset(&line, 0, sizeof line);
    // Lowest slot last, so it decides colour and priority where slots overlap.
    for (int i = 15; i >= 0; i--) {
        const Sprite& s = oam[i];
        if (s.index == 64) continue;
        for (unsigned c = 0; c < 8; c++) {
            unsigned x = s.x + c;
            if (x > 255) break;
            int b = PatternBit(s, x, c);
            int p = ((s.dataHigh >> b) & 1) << 1 | ((s.dataLow >> b) & 1);
            if (p == 0) {
                line.flags[x] |= LINE_TRANSPARENT;
                continue;
            }
            line.color[x] = uint8_t(16 + (p | (s.attr & 3) << 2));
            line.flags[x] = uint8_t((line.flags[x] & ~LINE_BEHIND) | LINE_OPAQUE |
                                    (s.attr & ATTR_BEHIND ? LINE_BEHIND : 0) | (s.index == 0 ? LINE_ZERO : 0));
        }
    }
}

void ClearOAM() {
    for (Sprite& s : secOAM) s = Sprite{0xFF, 0xFF, 0xFF, 64, 0xFF, 0, 0};
}

void EvaluateSprites() {
    int count = 0;
    const int height = SpriteHeight();
    for (int i = 0; i < 64; i++) {
        int row = scanline - oamMem[4 * i];
        if (row < 0 || row >= height) continue;
        Sprite& s = secOAM[count];
        s.y = oamMem[4 * i];
        s.tile = oamMem[4 * i + 1];
        s.attr = oamMem[4 * i + 2];
        s.x = oamMem[4 * i + 3];
        s.index = uint8_t(i);
        if (++count == 16) {
            status |= STATUS_OVERFLOW;
            break;
        }
    }
}

void GrabSpritePixels() {
    const int height = SpriteHeight();
    for (int i = 0; i < 16; i++) {
        Sprite& s = oam[i];
        s = secOAM[i];
        int base = height == 16 ? (s.tile & 1) * 0x1000 + (s.tile & 0xFE) * 16
                                : (ctrl & CTRL_SPRITE_TABLE ? 0x1000 : 0) + s.tile * 16;
        int reference = bDebugDisableSpriteOffsetY ? 0 : s.y;
        int row = (scanline - reference) % height;
        if (s.attr & ATTR_FLIP_V) row ^= height - 1;
        uint16_t address = uint16_t(base + row + (row & 8));
        s.dataLow = read8(address);
        s.dataHigh = read8(uint16_t(address + 8));
    }
    RebuildSpriteLine();
}

void ProcessPixel() {
    const unsigned x = uint16_t(ppuCycle - 2);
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
        uint8_t colour = GetPalette(uint16_t(0x3F00 + c));
        if (fill) colour = 0x24;
        uint32_t rgb = highlight ? 0xFF00FF : Palette::GetColor(colour);
        if (bDebugRandomizeColor && rgb != 0) {
            int colour2 = colour + int(Host::GetFrameCount(30) % 64);
            rgb = uint32_t(double(float(rgb)) * 0.5 + double(float(Palette::GetColor(colour2))) * 0.5);
        }
        pixelBuffer[scanline * 256 + x] = rgb;
    }
    bgShiftLow = uint16_t(bgShiftLow << 1);
    bgShiftHigh = uint16_t(bgShiftHigh << 1);
    attrShiftLow = uint8_t(attrShiftLow << 1 | attrLatchLow);
    attrShiftHigh = uint8_t(attrShiftHigh << 1 | attrLatchHigh);
}

bool ToggleHighlightSprites() { return bDebugHighlightSprites = !bDebugHighlightSprites; }
bool ToggleDisableBackground() { return bDebugDisableBackground = !bDebugDisableBackground; }
bool ToggleFillSprites() { return bDebugFillSprites = !bDebugFillSprites; }
bool ToggleRandomizeColor() { return bDebugRandomizeColor = !bDebugRandomizeColor; }
bool ToggleDisableSpriteOffset() {
    bool on = !bDebugDisableSpriteOffsetX;
    bDebugDisableSpriteOffsetX = bDebugDisableSpriteOffsetY = on;
    return on;
}

}  // namespace PPU
