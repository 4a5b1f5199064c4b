// The eight colour sets: two NES palettes and six derived from other machines.
#pragma once

#include <cstdint>

namespace Palette {

enum Colorspace : int32_t {
    NES_COMP = 0,
    NES_RGB = 1,
    GAMEBOY = 2,
    VIRTUALBOY = 3,
    COMMODORE64 = 4,
    CGA = 5,
    EGA = 6,
    SEGA_MASTER = 7,
};

extern Colorspace palette;

extern const uint32_t palette_NES_Comp[64];
extern const uint32_t palette_NES_RGB[64];
extern const uint32_t palette_GameBoy[4];
extern const uint32_t palette_VirtualBoy[4];
extern const uint32_t palette_CGA[4];
extern const uint32_t palette_EGA[16];
extern const uint32_t palette_Commodore64[16];
extern uint32_t palette_Sega_Master[64];

extern uint32_t palette_GameBoy_64[64];
extern uint32_t palette_VirtualBoy_64[64];
extern uint32_t palette_Commodore64_64[64];
extern uint32_t palette_CGA_64[64];
extern uint32_t palette_EGA_64[64];
extern uint32_t palette_Sega_Master_64[64];

// The table of a colour set (the RGB table for a value outside 0-7).
const uint32_t* TableOf(Colorspace cs);

inline uint32_t GetColor(int32_t index) {
    if (index < 0 || index > 63) index = 63;
    return TableOf(palette)[index];
}
void SetPalette(Colorspace newCS);
void CyclePalette();
void GeneratePalette();

uint32_t FourColor(int32_t index);
uint32_t BiasColor(uint32_t tryColor);
uint32_t MultiColor(int32_t index, int32_t length, const uint32_t* paletteSample);

}  // namespace Palette
