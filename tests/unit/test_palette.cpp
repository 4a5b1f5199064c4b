#include <gtest/gtest.h>

#include "core/ppu/palette.h"

TEST(Palette, DerivedTables) {
    Palette::GeneratePalette();
    struct Case {
        const uint32_t* table;
        int index;
        uint32_t color;
    } cases[] = {
        {Palette::palette_GameBoy_64, 0x00, 0x306850},      {Palette::palette_GameBoy_64, 0x0F, 0x081820},
        {Palette::palette_GameBoy_64, 0x10, 0x88C070},      {Palette::palette_GameBoy_64, 0x20, 0xE0F8D0},
        {Palette::palette_CGA_64, 0x01, 0xFF00FF},          {Palette::palette_VirtualBoy_64, 0x30, 0xFF0000},
        {Palette::palette_Commodore64_64, 0x00, 0x787878},  {Palette::palette_Commodore64_64, 0x01, 0x40318D},
        {Palette::palette_EGA_64, 0x00, 0x555555},          {Palette::palette_Sega_Master_64, 0x01, 0x0000FF},
        {Palette::palette_Sega_Master_64, 0x20, 0xFFFFFF},  {Palette::palette_Sega_Master_64, 0x39, 0xAAFF55},
    };
    for (const Case& c : cases) EXPECT_EQ(c.table[c.index], c.color) << std::hex << c.index;
    EXPECT_EQ(Palette::FourColor(0x2D), 2u);
    EXPECT_EQ(Palette::FourColor(0x3D), 0u);
    EXPECT_EQ(Palette::FourColor(0x0D), 3u);
    EXPECT_EQ(Palette::BiasColor(0x0000FC), 0x0000F0u);
    EXPECT_EQ(Palette::BiasColor(0x4428BC), 0x4020B0u);
    EXPECT_EQ(Palette::palette_Sega_Master[4], 0x550000u);
    EXPECT_EQ(Palette::palette_Sega_Master[16], 0x005500u);
}

TEST(Palette, LookupAndCycling) {
    Palette::SetPalette(Palette::NES_RGB);
    EXPECT_EQ(Palette::GetColor(0x30), 0xFCFCFCu);
    EXPECT_EQ(Palette::GetColor(64), Palette::GetColor(63));
    EXPECT_EQ(Palette::GetColor(-1), Palette::GetColor(63));
    for (int start = 0; start < 8; start++) {
        Palette::SetPalette(Palette::Colorspace(start));
        for (int i = 0; i < 8; i++) Palette::CyclePalette();
        EXPECT_EQ(Palette::palette, start);
    }
    Palette::SetPalette(Palette::Colorspace(9));  // out of range: RGB table, cycling stays
    EXPECT_EQ(Palette::GetColor(0x30), 0xFCFCFCu);
    Palette::CyclePalette();
    EXPECT_EQ(Palette::palette, 9);
    Palette::SetPalette(Palette::NES_COMP);
}
