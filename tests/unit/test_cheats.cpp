// Cheat codes: the Game Genie's letter code and raw codes, and what a patched
// program ROM read returns.
#include <gtest/gtest.h>

#include <string>

#include "core/machine/cheats.h"

namespace {

TEST(CheatCodes, DecodeGameGenieAndRawCodes) {
    struct Case {
        const char* text;
        uint16_t address;
        uint8_t value;
        int compare;
    };
    const Case cases[] = {
        {"SXIOPO", 0x91D9, 0xAD, -1},    // Super Mario Bros.' well-known one
        {"GOSSIP", 0xD1DD, 0x14, -1},
        {"GOISIP", 0xD1DD, 0x14, -1},    // the third letter's top bit only marks the length
        {"opagao", 0xC100, 0x99, -1},    // either case
        {"OPEGAPPO", 0xC100, 0x99, 0x11},
        {"OPEGAPIS", 0xC100, 0x99, 0x55},
        {"0075:09", 0x0075, 0x09, -1},
        {"C100:99:11", 0xC100, 0x99, 0x11},
        {"7ff:1", 0x07FF, 0x01, -1},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<Cheats::Code> code = Cheats::Parse(c.text, &error);
        ASSERT_TRUE(code) << c.text << ": " << error;
        EXPECT_EQ(code->address, c.address) << c.text;
        EXPECT_EQ(code->value, c.value) << c.text;
        EXPECT_EQ(code->compare, c.compare) << c.text;
    }
}

TEST(CheatCodes, WhatIsNotACodeIsRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "six or eight"},       {"SXIOP", "six or eight"},   {"SXIOPOA", "six or eight"},
        {"SXIOPB", "'B' is not"},   {"6000:01", "work RAM"},     {"2002:00", "work RAM"},
        {"C100:999", "in hex"},     {"C100", "six or eight"},    {"1C100:99", "in hex"},
        {"C100:99:11:22", "in hex"}, {"C100::11", "in hex"},     {"G0SSIP", "not a Game Genie letter"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Cheats::Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}

TEST(CheatCodes, ReadsArePatchedOnlyAtTheirAddressAndWithTheirCompareByte) {
    Cheats::SetCodes({*Cheats::Parse("OPEGAPPO"), *Cheats::Parse("9000:42")});
    EXPECT_TRUE(Cheats::romCodesOn);
    EXPECT_EQ(Cheats::PatchRead(0xC100, 0x11), 0x99);
    EXPECT_EQ(Cheats::PatchRead(0xC100, 0x12), 0x12) << "another bank's byte there is left alone";
    EXPECT_EQ(Cheats::PatchRead(0xC101, 0x11), 0x11);
    EXPECT_EQ(Cheats::PatchRead(0x9000, 0x00), 0x42);
    uint8_t ram[2048] = {};
    ram[0x10] = 5;
    Cheats::SetCodes({*Cheats::Parse("0010:63:04"), *Cheats::Parse("0811:07")});
    EXPECT_FALSE(Cheats::romCodesOn) << "RAM codes leave program reads inline";
    Cheats::ApplyRam(ram);
    EXPECT_EQ(ram[0x10], 5) << "the cell does not hold the compare byte";
    EXPECT_EQ(ram[0x11], 7) << "mirrors of work RAM are the same cells";
    ram[0x10] = 4;
    Cheats::ApplyRam(ram);
    EXPECT_EQ(ram[0x10], 0x63);
    Cheats::SetCodes({});
    EXPECT_FALSE(Cheats::romCodesOn);
}

}  // namespace
