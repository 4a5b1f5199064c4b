// The cartridge header in its two forms: what is read from each byte, the
// NES 2.0 sizes, and the headers that are refused.
#include <gtest/gtest.h>

#include "core/boards/nintendo/mmc1.h"
#include "core/cart/cartridge.h"
#include "core/cart/rom_header.h"
#include "unit/helpers.h"

namespace {

// A header with the given bytes 4-11; bytes 12-15 zero.
std::vector<uint8_t> Header(std::initializer_list<uint8_t> bytes4to11) {
    std::vector<uint8_t> h(16, 0);
    h[0] = 'N', h[1] = 'E', h[2] = 'S', h[3] = 0x1A;
    std::copy(bytes4to11.begin(), bytes4to11.end(), h.begin() + 4);
    return h;
}

}  // namespace

TEST(RomHeader, FieldsOfBothForms) {
    struct Case {
        const char* what;
        std::vector<uint8_t> header;
        bool nes2;
        int mapper, submapper;
        uint32_t prg, chr, prgRam, prgNvram, chrRam;
        bool battery, fourScreen;
    };
    const Case cases[] = {
        {"iNES: sizes in 16/8 KB units, 8 KB of RAM for byte 8 = 0", Header({2, 1, 0x41, 0x00, 0}), false, 4, 0,
         32768, 8192, 8192, 0, 0, false, false},
        {"iNES: battery RAM, no CHR ROM, four screens", Header({8, 0, 0x1A, 0x00, 2}), false, 1, 0, 131072, 0, 0,
         16384, 8192, true, true},
        {"iNES: byte 7 bits 2-3 not 2 keeps the whole high nibble", Header({1, 1, 0x00, 0x44, 0}), false, 0x40, 0,
         16384, 8192, 8192, 0, 0, false, false},
        {"NES 2.0: 12-bit number and submapper", Header({2, 1, 0x10, 0x28, 0x53, 0, 0x07, 0}), true, 0x321, 5, 32768,
         8192, 8192, 0, 0, false, false},
        {"NES 2.0: MSB nibbles", Header({0x02, 0x01, 0x00, 0x08, 0x00, 0x11, 0, 0}), true, 0, 0, 0x102 * 16384,
         0x101 * 8192, 0, 0, 0, false, false},
        {"NES 2.0: exponent form, 2^15 * 3 PRG and 2^13 CHR", Header({(15 << 2) | 1, 13 << 2, 0, 0x08, 0, 0xFF, 0, 0}),
         true, 0, 0, 98304, 8192, 0, 0, 0, false, false},
        {"NES 2.0: RAM, NVRAM and CHR RAM shifts", Header({2, 0, 0x02, 0x08, 0, 0, 0x79, 0x09}), true, 0, 0, 32768, 0,
         32768, 8192, 32768, true, false},
        {"NES 2.0: no CHR at all gets 8 KB of CHR RAM", Header({2, 0, 0, 0x08, 0, 0, 0, 0}), true, 0, 0, 32768, 0, 0,
         0, 8192, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cartridge::RomHeader h;
        std::string reason;
        ASSERT_TRUE(Cartridge::ReadHeader(c.header, h, reason)) << reason;
        EXPECT_EQ(h.nes2, c.nes2);
        EXPECT_EQ(h.mapper, c.mapper);
        EXPECT_EQ(h.submapper, c.submapper);
        EXPECT_EQ(h.prgRomSize, c.prg);
        EXPECT_EQ(h.chrRomSize, c.chr);
        EXPECT_EQ(h.prgRamSize, c.prgRam);
        EXPECT_EQ(h.prgNvramSize, c.prgNvram);
        EXPECT_EQ(h.chrRamSize, c.chrRam);
        EXPECT_EQ(h.battery, c.battery);
        EXPECT_EQ(h.fourScreen, c.fourScreen);
    }
}

TEST(RomHeader, SizesThatCannotBeHonouredAreRefusedWithTheirReason) {
    const std::pair<std::vector<uint8_t>, const char*> cases[] = {
        {Header({11 << 2, 1, 0, 0x08, 0, 0x0F, 0, 0}), "2048 bytes of PRG ROM, not a whole number of 8 KB banks"},
        {Header({0, 1, 0, 0x08, 0, 0, 0, 0}), "0 bytes of PRG ROM"},
        {Header({63 << 2, 1, 0, 0x08, 0, 0x0F, 0, 0}), "larger than 64 MB"},
        {Header({2, 9 << 2, 0, 0x08, 0, 0xF0, 0, 0}), "512 bytes of CHR ROM, not a whole number of 1 KB banks"},
        {Header({2, 0, 0, 0x08, 0, 0, 0xFF, 0}), "more than 1 MB of RAM"},
        {Header({2, 0, 0, 0x08, 0, 0, 0, 0x03}), "less than 1 KB of CHR RAM"},
    };
    for (const auto& [header, expected] : cases) {
        SCOPED_TRACE(expected);
        Cartridge::RomHeader h;
        std::string reason;
        EXPECT_FALSE(Cartridge::ReadHeader(header, h, reason));
        EXPECT_NE(reason.find(expected), std::string::npos) << reason;
        // A whole image with the header is refused the same way and changes nothing.
        std::vector<uint8_t> image = header;
        image.resize(16 + 65536);
        EXPECT_NE(Cartridge::CheckImage(image).find(expected), std::string::npos);
    }
}

// A board gets the memory its NES 2.0 header asks for, and an image is as
// long as its exponent-form sizes say.
TEST(RomHeader, TheBoardGetsTheDeclaredMemory) {
    std::vector<uint8_t> image = Header({2, 0, 0x00, 0x08, 0, 0, 0x09, 0x09});  // board 0, 32 KB RAM, 32 KB CHR RAM
    image.resize(16 + 32768, 0xEA);
    std::string reason;
    ASSERT_TRUE(Cartridge::LoadImage(image, "nes2.nes", reason)) << reason;
    const Mapper* board = Cartridge::GetMapper();
    EXPECT_EQ(board->prgRamSize, 32768u);
    EXPECT_TRUE(board->hasChrRam);
    EXPECT_EQ(board->chrSize, 32768u);
    EXPECT_FALSE(Cartridge::HasBattery());

    std::vector<uint8_t> battery = Header({(14 << 2) | 1, 0, 0x02, 0x08, 0, 0x0F, 0x70, 0});  // 48 KB PRG, 8 KB NVRAM
    battery.resize(16 + 49152 - 1);
    EXPECT_NE(Cartridge::CheckImage(battery).find("truncated"), std::string::npos);
    battery.resize(16 + 49152);
    ASSERT_TRUE(Cartridge::LoadImage(battery, "nes2.nes", reason)) << reason;
    EXPECT_TRUE(Cartridge::HasBattery());
    EXPECT_EQ(Cartridge::BatteryPrgRamSize(), 8192u);
    EXPECT_EQ(Cartridge::GetMapper()->prgSize, 49152u);
}

// A NES 2.0 header with no PRG RAM: $6000-$7FFF answers nothing, where an
// iNES header always gets its 8 KB.
TEST(RomHeader, NoDeclaredPrgRamAnswersNothing) {
    for (const bool nes2 : {true, false}) {
        std::vector<uint8_t> image = Header({2, 1, 0x40, uint8_t(nes2 ? 0x08 : 0x00), 0, 0, 0, 0});  // board 4
        image.resize(16 + 32768 + 8192);
        std::string reason;
        ASSERT_TRUE(Cartridge::LoadImage(image, "ram.nes", reason)) << reason;
        Cartridge::WritePRG(0x6000, 0x5E);
        EXPECT_EQ(Cartridge::ReadPRG(0x6000), nes2 ? 0x00 : 0x5E) << (nes2 ? "NES 2.0" : "iNES");
    }
}

TEST(RomHeader, NumbersPastTheSupportedOnesAreUnsupportedBoards) {
    std::vector<uint8_t> image = Header({2, 1, 0x00, 0x08, 0x01, 0, 0, 0});  // board 256
    image.resize(16 + 32768 + 8192);
    std::string reason;
    EXPECT_FALSE(Cartridge::LoadImage(image, "nes2.nes", reason));
    EXPECT_EQ(reason, "board 256 is not supported");
}

// Text in bytes 7-15 of an iNES header ("DiskDude!") is junk, not a mapper
// number's high nibble and a PRG RAM count: with bytes 12-15 not zero the
// board comes from byte 6 alone. A clean iNES header, and a NES 2.0 one with
// anything in bytes 12-15, still read byte 7.
TEST(RomHeader, TextInBytes7To15IsJunk) {
    std::vector<uint8_t> diskDude = Header({8, 2, 0x12, 0, 0, 0, 0, 0});  // MMC1, battery
    std::copy_n("DiskDude!", 9, diskDude.begin() + 7);
    Cartridge::RomHeader h;
    std::string reason;
    ASSERT_TRUE(Cartridge::ReadHeader(diskDude, h, reason)) << reason;
    EXPECT_FALSE(h.nes2);
    EXPECT_TRUE(h.headerJunk);
    EXPECT_EQ(h.mapper, 1);                                 // not 'D' >> 4 = 4: board 65
    EXPECT_EQ(h.prgNvramSize, 8192u);                       // not 'i' = 105 banks
    diskDude.resize(16 + 131072 + 16384);
    ASSERT_TRUE(Cartridge::LoadImage(diskDude, "diskdude.nes", reason)) << reason;
    EXPECT_NE(dynamic_cast<const Mapper1*>(Cartridge::GetMapper()), nullptr);
    EXPECT_EQ(Cartridge::GetMapper()->prgRamSize, 8192u);

    std::vector<uint8_t> clean = Header({2, 1, 0x10, 0x40, 2, 0, 0, 0});  // board 65, 16 KB RAM
    ASSERT_TRUE(Cartridge::ReadHeader(clean, h, reason)) << reason;
    EXPECT_FALSE(h.headerJunk);
    EXPECT_EQ(h.mapper, 65);
    EXPECT_EQ(h.prgRamSize, 16384u);

    std::vector<uint8_t> nes2 = Header({2, 1, 0x10, 0x48, 0, 0, 0x07, 0});
    nes2[13] = 0x01;  // NES 2.0 byte 13: the console type's extra field
    ASSERT_TRUE(Cartridge::ReadHeader(nes2, h, reason)) << reason;
    EXPECT_TRUE(h.nes2);
    EXPECT_FALSE(h.headerJunk);
    EXPECT_EQ(h.mapper, 65);
}
