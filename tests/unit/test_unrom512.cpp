// Board 30: the nametable wirings its header selects; the flash chip's
// command state machine (sst39_flash.h), driven with chip addresses; and
// the self-flashable wiring of it, driven with CPU writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cart/cartridge.h"
#include "core/ppu/ppu.h"
#include "core/chips/sst39_flash.h"
#include "helpers.h"

namespace {

// What the four nametables read after $11, $22, $33, $44 are written to
// $2000, $2400, $2800, $2C00, as one number ($11223344 for four screens).
uint32_t Nametables() {
    for (int i = 0; i < 4; i++) PPU::write8(uint16_t(0x2000 + 0x400 * i), uint8_t(0x11 * (i + 1)));
    uint32_t seen = 0;
    for (int i = 0; i < 4; i++) seen = seen << 8 | PPU::read8(uint16_t(0x2000 + 0x400 * i));
    return seen;
}

TEST(Unrom512, HeaderBitsZeroAndThreeChooseTheNametables) {
    struct Case {
        uint8_t flags6;
        uint8_t latch;
        uint32_t expected;
    } cases[] = {
        {0x00, 0x00, 0x22224444},  // horizontal
        {0x01, 0x00, 0x33443344},  // vertical
        {0x08, 0x00, 0x44444444},  // one screen, lower page
        {0x08, 0x80, 0x44444444},  // one screen, upper page (a page of its own, checked below)
        {0x09, 0x00, 0x11223344},  // four screens in CHR RAM
        {0x02, 0x00, 0x22224444},  // the flashable wiring keeps the header's mirroring
        {0x0A, 0x80, 0x44444444},  // its one-screen select
        {0x0B, 0x00, 0x11223344},  // and its four screens
    };
    for (const Case& c : cases) {
        testing_rom::Rom rom(2, 0, 30, c.flags6);
        testing_rom::PowerOn(rom);
        Cartridge::WritePRG(0xC000, c.latch);
        EXPECT_EQ(Nametables(), c.expected) << "flags " << int(c.flags6) << " latch " << int(c.latch);
    }

    // The one-screen select: bit 7 picks the page.
    testing_rom::PowerOn(testing_rom::Rom(2, 0, 30, 0x08));
    PPU::write8(0x2000, 0x5A);
    Cartridge::WritePRG(0x8000, 0x80);
    PPU::write8(0x2000, 0xA5);
    EXPECT_EQ(PPU::read8(0x2400), 0xA5);
    Cartridge::WritePRG(0x8000, 0x00);
    EXPECT_EQ(PPU::read8(0x2400), 0x5A);

    // Four screens: the last 8 KB of CHR RAM; $3000-$3EFF is RAM of its own.
    testing_rom::PowerOn(testing_rom::Rom(2, 0, 30, 0x09));
    PPU::write8(0x2123, 0x11);
    PPU::write8(0x3123, 0x22);
    EXPECT_EQ(PPU::read8(0x2123), 0x11);
    EXPECT_EQ(PPU::read8(0x3123), 0x22);
    Cartridge::WritePRG(0x8000, 0x60);  // CHR bank 3 is the same RAM
    EXPECT_EQ(PPU::read8(0x0123), 0x11);
    EXPECT_EQ(PPU::read8(0x1123), 0x22);
}

struct Write {
    uint32_t address;
    uint8_t val;
};

// The chip's unlock and command writes.
std::vector<Write> Command(uint8_t command) { return {{0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, command}}; }
std::vector<Write> Program(uint32_t address, uint8_t val) {
    std::vector<Write> w = Command(0xA0);
    w.push_back({address, val});
    return w;
}
std::vector<Write> Erase(uint32_t address, uint8_t last = 0x30) {
    std::vector<Write> w = Command(0x80);
    w.insert(w.end(), {{0x5555, 0xAA}, {0x2AAA, 0x55}, {address, last}});
    return w;
}
std::vector<Write> operator+(std::vector<Write> a, const std::vector<Write>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Sst39Flash, CommandSequences) {
    struct Case {
        const char* what;
        std::vector<Write> writes;
        uint32_t address;  // the byte looked at afterwards (it starts as $C3; its sector's others as $5A)
        uint8_t expected;
        bool idMode;
        bool untouched = false;  // every byte of the chip stays as it was
    } cases[] = {
        {"program clears bits", Program(0x1234, 0x81), 0x1234, 0x81, false},
        {"programming can only clear bits", Program(0x1234, 0x0F), 0x1234, 0x03, false},
        {"a second program ANDs again", Program(0x1234, 0x81) + Program(0x1234, 0x7F), 0x1234, 0x01, false},
        {"command addresses use only A14-A0", {{0x1D555, 0xAA}, {0x0AAAA, 0x55}, {0x5555, 0xA0}, {0x1234, 0}},
         0x1234, 0x00, false},
        {"unlock at a wrong address does nothing", {{0x1555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0xA0}, {0x1234, 0}},
         0x1234, 0xC3, false, true},
        {"a wrong second write does nothing", {{0x5555, 0xAA}, {0x2AAA, 0x54}, {0x5555, 0xA0}, {0x1234, 0}},
         0x1234, 0xC3, false, true},
        {"an unknown command does nothing", Command(0x77) + std::vector<Write>{{0x1234, 0}}, 0x1234, 0xC3, false, true},
        {"a plain write does nothing", {{0x1234, 0x00}}, 0x1234, 0xC3, false, true},
        {"a broken sequence can start again at once",
         {{0x5555, 0xAA}, {0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0xA0}, {0x1234, 0x40}}, 0x1234, 0x40, false},
        {"sector erase sets the 4 KB sector", Erase(0x1FFF), 0x1234, 0xFF, false},
        {"sector erase reaches the sector's last byte", Erase(0x1000), 0x1FFF, 0xFF, false},
        {"sector erase leaves the next sector", Erase(0x0FFF), 0x1234, 0xC3, false},
        {"erase, then program", Erase(0x1234) + Program(0x1234, 0x3C), 0x1234, 0x3C, false},
        {"erase with a wrong last byte does nothing", Erase(0x1234, 0x31), 0x1234, 0xC3, false, true},
        {"chip erase", Erase(0x5555, 0x10), 0x1234, 0xFF, false},
        {"chip erase needs $5555", Erase(0x4444, 0x10), 0x1234, 0xC3, false, true},
        {"ID entry", Command(0x90), 0x1234, 0xC3, true, true},
        {"ID exit by one write of $F0", Command(0x90) + std::vector<Write>{{0x0000, 0xF0}}, 0x1234, 0xC3, false, true},
        {"ID exit by the unlocked $F0", Command(0x90) + Command(0xF0), 0x1234, 0xC3, false, true},
        {"a wrong ID entry stays in read mode", {{0x5555, 0xAA}, {0x2AAB, 0x55}, {0x5555, 0x90}}, 0x1234, 0xC3,
         false, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> memory(128 * 1024, 0x5A);
        memory[0x1234] = 0xC3;
        memory[0x1FFF] = 0xC3;
        Sst39Flash chip;
        chip.Attach(memory.data(), uint32_t(memory.size()));
        for (const Write& w : c.writes) chip.Write(w.address, w.val);
        EXPECT_EQ(memory[c.address], c.expected) << c.what;
        EXPECT_EQ(chip.IdMode(), c.idMode) << c.what;
        EXPECT_EQ(chip.step, Sst39Flash::IDLE) << c.what;
        if (c.untouched) {
            std::vector<uint8_t> original(memory.size(), 0x5A);
            original[0x1234] = original[0x1FFF] = 0xC3;
            EXPECT_TRUE(memory == original) << c.what;
        }
    }
}

TEST(Sst39Flash, DeviceIdFollowsTheChipSize) {
    for (auto [size, id] : {std::pair{128u, 0xB5}, {256u, 0xB6}, {512u, 0xB7}}) {
        std::vector<uint8_t> memory(size * 1024);
        Sst39Flash chip;
        chip.Attach(memory.data(), uint32_t(memory.size()));
        EXPECT_EQ(chip.IdByte(0), 0xBF);
        EXPECT_EQ(chip.IdByte(0x12345), id) << size;
    }
}

// Board 30 with the battery bit: the chip sees bank * 16 KB + A13-A0 of a
// $8000-$BFFF write; $C000-$FFFF writes choose the bank.
void CpuWrite(uint8_t bank, uint16_t address, uint8_t val) {
    Cartridge::WritePRG(0xC000, bank);
    Cartridge::WritePRG(address, val);
}
void CpuProgram(uint8_t bank, uint16_t address, uint8_t val) {
    CpuWrite(1, 0x9555, 0xAA);
    CpuWrite(0, 0xAAAA, 0x55);
    CpuWrite(1, 0x9555, 0xA0);
    CpuWrite(bank, address, val);
}

TEST(Unrom512Flash, CpuWritesReachTheChipAtTheLatchBank) {
    testing_rom::Rom rom(8, 0, 30, 0x02);
    testing_rom::PowerOn(rom);
    Mapper* board = Cartridge::GetMapper();
    CpuProgram(5, 0xA001, 0x12);
    EXPECT_EQ(board->prg[5 * 16384 + 0x2001], 0x12 & 0xEA);
    Cartridge::WritePRG(0xC000, 5);
    EXPECT_EQ(Cartridge::ReadPRG(0xA001), 0x12 & 0xEA);
    EXPECT_EQ(rom.image[16 + 5 * 16384 + 0x2001], 0xEA) << "the image the board came from is untouched";

    // With bank 0 selected, $9555 is chip address $1555: no unlock.
    CpuWrite(0, 0x9555, 0xAA);
    CpuWrite(0, 0xAAAA, 0x55);
    CpuWrite(1, 0x9555, 0xA0);
    CpuWrite(5, 0xA002, 0x00);
    EXPECT_EQ(Cartridge::ReadPRG(0xA002), 0xEA);

    // Software ID: every read of the chip answers, the fixed bank too.
    CpuWrite(1, 0x9555, 0xAA);
    CpuWrite(0, 0xAAAA, 0x55);
    CpuWrite(1, 0x9555, 0x90);
    EXPECT_EQ(Cartridge::ReadPRG(0x8000), 0xBF);
    EXPECT_EQ(Cartridge::ReadPRG(0xFFFD), 0xB5);
    // A snapshot keeps the mode; a record with a step the chip has not is refused.
    MAPPER::SaveData record = board->GrabSaveData();
    EXPECT_EQ(record.regs[2], 1);
    CpuWrite(1, 0x8000, 0xF0);
    EXPECT_EQ(Cartridge::ReadPRG(0x8000), 0xEA);
    board->LoadSaveData(record);
    EXPECT_EQ(Cartridge::ReadPRG(0x8000), 0xBF);
    std::string reason;
    record.regs[1] = Sst39Flash::STEPS;
    EXPECT_FALSE(board->CheckSaveData(record, reason));
    EXPECT_NE(reason.find("flash command step"), std::string::npos) << reason;
}

TEST(Unrom512Flash, WithoutTheBatteryBitTheRomIsNotWritable) {
    testing_rom::Rom rom(8, 0, 30, 0x00);
    testing_rom::PowerOn(rom);
    CpuProgram(5, 0xA001, 0x12);
    Cartridge::WritePRG(0xC000, 5);
    EXPECT_EQ(Cartridge::ReadPRG(0xA001), 0xEA);
    EXPECT_TRUE(Cartridge::GetMapper()->BatteryRam().empty());
}

}  // namespace
