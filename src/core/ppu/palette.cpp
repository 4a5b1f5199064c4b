#include "core/ppu/palette.h"

#include <cstdlib>

namespace Palette {

Colorspace palette = NES_COMP;

const uint32_t palette_NES_RGB[64] = {
    0x7C7C7C, 0x0000FC, 0x0000BC, 0x4428BC, 0x940084, 0xA80020, 0xA81000, 0x881400,
    0x503000, 0x007800, 0x006800, 0x005800, 0x004058, 0x000000, 0x000000, 0x000000,
    0xBCBCBC, 0x0078F8, 0x0058F8, 0x6844FC, 0xD800CC, 0xE40058, 0xF83800, 0xE45C10,
    0xAC7C00, 0x00B800, 0x00A800, 0x00A844, 0x008888, 0x000000, 0x000000, 0x000000,
    0xF8F8F8, 0x3CBCFC, 0x6888FC, 0x9878F8, 0xF878F8, 0xF85898, 0xF87858, 0xFCA044,
    0xF8B800, 0xB8F818, 0x58D854, 0x58F898, 0x00E8D8, 0x787878, 0x000000, 0x000000,
    0xFCFCFC, 0xA4E4FC, 0xB8B8F8, 0xD8B8F8, 0xF8B8F8, 0xF8A4C0, 0xF0D0B0, 0xFCE0A8,
    0xF8D878, 0xD8F878, 0xB8F8B8, 0xB8F8D8, 0x00FCFC, 0xF8D8F8, 0x000000, 0x000000,
};

const uint32_t palette_NES_Comp[64] = {
    0x656565, 0x00127D, 0x18008E, 0x360082, 0x56005D, 0x5A0018, 0x4F0500, 0x381900,
    0x1D3100, 0x003D00, 0x004100, 0x003B17, 0x002E55, 0x000000, 0x000000, 0x000000,
    0xAFAFAF, 0x194EC8, 0x472FE3, 0x6B1FD7, 0x931BAE, 0x9E1A5E, 0x993200, 0x7B4B00,
    0x5B6700, 0x267A00, 0x008200, 0x007A3E, 0x006E8A, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0x64A9FF, 0x8E89FF, 0xB676FF, 0xE06FFF, 0xEF6CC4, 0xF0806A, 0xD8982C,
    0xB9B40A, 0x83CB0C, 0x5BD63F, 0x4AD17E, 0x4DC7CB, 0x4C4C4C, 0x000000, 0x000000,
    0xFFFFFF, 0xC7E5FF, 0xD9D9FF, 0xE9D1FF, 0xF9CEFF, 0xFFCCF1, 0xFFD4CB, 0xF8DFB1,
    0xEDEAA4, 0xD6F4A4, 0xC5F8B8, 0xBEF6D3, 0xBFF1F1, 0xB9B9B9, 0x000000, 0x000000,
};

// Source palettes of the imitated machines, lightest first where it matters.
const uint32_t palette_GameBoy[4] = {0xE0F8D0, 0x88C070, 0x306850, 0x081820};
const uint32_t palette_VirtualBoy[4] = {0xFF0000, 0xA10000, 0x400000, 0x000000};
const uint32_t palette_CGA[4] = {0xFFFFFF, 0x00FFFF, 0xFF00FF, 0x000000};
const uint32_t palette_EGA[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
const uint32_t palette_Commodore64[16] = {
    0x000000, 0xFFFFFF, 0x883932, 0x67B6BD, 0x8B3F96, 0x55A049, 0x40318D, 0xBFCE72,
    0x8B5429, 0x574200, 0xB86962, 0x505050, 0x787878, 0x94E089, 0x7869C4, 0x9F9F9F,
};
uint32_t palette_Sega_Master[64];

uint32_t palette_GameBoy_64[64];
uint32_t palette_VirtualBoy_64[64];
uint32_t palette_Commodore64_64[64];
uint32_t palette_CGA_64[64];
uint32_t palette_EGA_64[64];
uint32_t palette_Sega_Master_64[64];

const uint32_t* TableOf(Colorspace cs) {
    switch (cs) {
        case NES_COMP: return palette_NES_Comp;
        case NES_RGB: return palette_NES_RGB;
        case GAMEBOY: return palette_GameBoy_64;
        case VIRTUALBOY: return palette_VirtualBoy_64;
        case COMMODORE64: return palette_Commodore64_64;
        case CGA: return palette_CGA_64;
        case EGA: return palette_EGA_64;
        case SEGA_MASTER: return palette_Sega_Master_64;
    }
    return palette_NES_RGB;
}

namespace {

inline int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }

// The Master System's 64 colours: two bits per channel, blue lowest.
void FillSegaMaster() {
    static const uint32_t level[4] = {0x00, 0x55, 0xAA, 0xFF};
    for (int i = 0; i < 64; i++) {
        palette_Sega_Master[i] = level[(i >> 2) & 3] << 16 | level[(i >> 4) & 3] << 8 | level[i & 3];
    }
}

const bool segaFilled = (FillSegaMaster(), true);

}  // namespace

void SetPalette(Colorspace newCS) {
    palette = newCS;
}

void CyclePalette() {
    if (palette < NES_COMP || palette > SEGA_MASTER) return;
    SetPalette(Colorspace((palette + 1) % 8));
}

// Luminance bucketing into a four-colour palette (index 0 lightest).
uint32_t FourColor(int32_t index) {
    uint32_t c = palette_NES_RGB[index] & 0xF0F0F0;
    const double k = double(0.66f);
    double lum = double(Blue(c)) * k + double(Green(c)) + double(Red(c)) * k;
    unsigned l = unsigned(lum);
    if (l <= 150) return 3;
    if (l <= 300) return 2;
    if (l <= 500) return 1;
    return 0;
}

// Pushes a colour towards its dominant channel before matching.
uint32_t BiasColor(uint32_t tryColor) {
    const int r = Red(tryColor), g = Green(tryColor), b = Blue(tryColor);
    const int bias = 10;
    if (r > g) {
        if (r > b && r + bias > g + b) tryColor &= 0xFFCCCC;
    } else if (g > b) {
        if (g + bias > r + b) tryColor &= 0xCCFFCC;
    } else if (b + bias > g + r) {
        tryColor &= 0xCCCCFF;
    }
    return tryColor & 0xF0F0F0;
}

// Nearest colour with a tolerance growing in steps of ten.
uint32_t MultiColor(int32_t index, int32_t length, const uint32_t* paletteSample) {
    const uint32_t c = BiasColor(palette_NES_RGB[index]);
    for (int tolerance = 10;; tolerance += 10) {
        for (int j = 0; j < length; j++) {
            const uint32_t s = paletteSample[j];
            if (std::abs(Red(c) - Red(s)) <= tolerance && std::abs(Green(c) - Green(s)) <= tolerance &&
                std::abs(Blue(c) - Blue(s)) <= tolerance) {
                return uint32_t(j);
            }
        }
    }
}

void GeneratePalette() {
    for (int i = 0; i < 64; i++) {
        palette_GameBoy_64[i] = palette_GameBoy[FourColor(i)];
        palette_VirtualBoy_64[i] = palette_VirtualBoy[FourColor(i)];
        palette_Commodore64_64[i] = palette_Commodore64[MultiColor(i, 16, palette_Commodore64)];
        palette_CGA_64[i] = palette_CGA[FourColor(i)];
        palette_EGA_64[i] = palette_EGA[MultiColor(i, 16, palette_EGA)];
        palette_Sega_Master_64[i] = palette_Sega_Master[MultiColor(i, 64, palette_Sega_Master)];
    }
}

}  // namespace Palette
