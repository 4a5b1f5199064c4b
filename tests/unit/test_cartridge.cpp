// iNES loading, the board factory, bank mapping and the simple boards.
#include <gtest/gtest.h>

#include "core/mapper1.h"
#include "unit/helpers.h"

using namespace testing_rom;

TEST(Cartridge, GameNameFromPath) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"roms/abc.nes", "abc"}, {"abc.nes", "abc"}, {"a/b\\c.nes", "c"},
        {"C:\\games\\nes/Super Game.nes", "Super Game"}, {"ab", "ab"},
    };
    for (const Case& c : cases) {
        Cartridge::ExtractGameName(c.path);
        EXPECT_EQ(Cartridge::GetGameName(), c.name) << c.path;
    }
}

TEST(Cartridge, BoardNumberFromHeader) {
    struct Case {
        uint8_t byte6, byte7;
        bool supported;
    } cases[] = {{0xA1, 0x40, false}, {0x00, 0x00, true}, {0x10, 0x44, false}, {0x10, 0x00, true}, {0x20, 0x40, true}};
    for (const Case& c : cases) {
        Rom rom;
        rom.image[6] = c.byte6;
        rom.image[7] = c.byte7;
        std::string reason;
        EXPECT_EQ(Cartridge::LoadImage(rom.image, "x.nes", reason), c.supported) << std::hex << int(c.byte6);
        if (!c.supported) {
            EXPECT_EQ(Cartridge::GetMapper(), nullptr);
            EXPECT_NE(reason.find("not supported"), std::string::npos);
        }
    }
    Rom vertical(2, 1, 0, 0x01);
    PowerOn(vertical);
    EXPECT_EQ(PPU::mirrorMode, PPU::VERTICAL);
    Rom horizontal;
    PowerOn(horizontal);
    EXPECT_EQ(PPU::mirrorMode, PPU::HORIZONTAL);
}

TEST(Cartridge, DamagedImagesAreRefusedAndChangeNothing) {
    Rom good;
    PowerOn(good);
    Cartridge::ExtractGameName("good.nes");
    Mapper* before = Cartridge::GetMapper();

    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({});                                        // empty
    bad.push_back(std::vector<uint8_t>(good.image.begin(), good.image.begin() + 10));  // no full header
    Rom noSignature;
    noSignature.image[3] = 0;
    bad.push_back(noSignature.image);
    Rom noPrg;
    noPrg.image[4] = 0;
    bad.push_back(noPrg.image);
    Rom truncated;
    truncated.image.resize(truncated.image.size() - 1);
    bad.push_back(truncated.image);
    Rom hugeChr;
    hugeChr.image[5] = 0xFF;
    bad.push_back(hugeChr.image);
    for (auto& image : bad) {
        std::string reason;
        EXPECT_FALSE(Cartridge::LoadImage(image, "bad.nes", reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(Cartridge::GetMapper(), before);
        EXPECT_EQ(Cartridge::GetGameName(), "good");
    }
}

TEST(Cartridge, HostileHeaderFieldsStayInsideBuffers) {
    Rom rom(1, 0, 0, 0x08);  // four-screen bit on a board without nametable memory
    rom.image[8] = 0xFF;     // 2 MB of PRG RAM declared
    PowerOn(rom);
    EXPECT_EQ(PPU::read8(0x2000), 0);
    PPU::write8(0x2000, 5);
    CPU::WriteMemory(0x7FFF, 1);
    EXPECT_EQ(CPU::ReadMemory(0x6000), 0);
    PPU::DisableCIRAM(false);
}

TEST(Mapper, BankMappingWraps) {
    Rom rom(8, 1);  // 128 KB PRG
    PowerOn(rom);
    Mapper* m = Cartridge::GetMapper();
    m->MapPRG(16, 1, -1);
    EXPECT_EQ(m->prgMap[2], 114688u);
    EXPECT_EQ(m->prgMap[3], 122880u);
    m->MapPRG(8, 0, 16);  // past the end wraps to bank 0
    EXPECT_EQ(m->prgMap[0], 0u);
    m->MapCHR(4, 1, -1);
    EXPECT_EQ(m->chrMap[4], 4096u);
    EXPECT_EQ(m->chrMap[7], 7168u);
    m->MapCHR(1, 0, 9);
    EXPECT_EQ(m->chrMap[0], 1024u);
}

TEST(Mapper, SimpleBoards) {
    {  // board 0, 16 KB: mirrored at $C000, $6000 reads 0
        Rom rom(1, 1, 0);
        rom.Prg(0x123) = 0x77;
        PowerOn(rom);
        EXPECT_EQ(CPU::ReadMemory(0xC123), 0x77);
        EXPECT_EQ(CPU::ReadMemory(0x8123), 0x77);
        CPU::WriteMemory(0x6000, 9);
        EXPECT_EQ(CPU::ReadMemory(0x6000), 0);
    }
    {  // board 2, 128 KB: three bank bits, last bank fixed
        Rom rom(8, 0, 2);
        PowerOn(rom);
        Mapper* m = Cartridge::GetMapper();
        CPU::WriteMemory(0x8000, 0x07);
        EXPECT_EQ(m->prgMap[0], 114688u);
        CPU::WriteMemory(0x8000, 0x08);
        EXPECT_EQ(m->prgMap[0], 0u);
        EXPECT_EQ(m->prgMap[2], 114688u);
        PPU::write8(0x0010, 0xAB);  // CHR RAM keeps writes
        EXPECT_EQ(PPU::read8(0x0010), 0xAB);
    }
    {  // board 3 with 16 KB PRG and 32 KB CHR
        Rom rom(1, 4, 3);
        PowerOn(rom);
        Mapper* m = Cartridge::GetMapper();
        EXPECT_EQ(m->prgMap[2], 0u);
        CPU::WriteMemory(0x8000, 0x05);
        EXPECT_EQ(m->chrMap[0], 8192u);
    }
    {  // board 7: PRG and single-screen select
        Rom rom(16, 1, 7);
        PowerOn(rom);
        Mapper* m = Cartridge::GetMapper();
        CPU::WriteMemory(0x8000, 0x10);
        EXPECT_EQ(PPU::mirrorMode, PPU::SINGLE_UPPER);
        EXPECT_EQ(m->prgMap[0], 0u);
        CPU::WriteMemory(0x8000, 0x17);
        EXPECT_EQ(m->prgMap[0], 7u * 32768);
        CPU::WriteMemory(0x8000, 0x07);
        EXPECT_EQ(PPU::mirrorMode, PPU::SINGLE_LOWER);
    }
    {  // board 66 keeps two bits of each field
        Rom rom(8, 4, 66);
        PowerOn(rom);
        Mapper* m = Cartridge::GetMapper();
        CPU::WriteMemory(0x8000, 0xFF);
        EXPECT_EQ(static_cast<Mapper66*>(m)->reg, 0x33);
        EXPECT_EQ(m->prgMap[0], 3u * 32768);
        EXPECT_EQ(m->chrMap[0], 3u * 8192);
    }
}

TEST(Mapper, Board3SnapshotRestoresBanks) {
    Rom rom(2, 4, 3);
    PowerOn(rom);
    CPU::WriteMemory(0x8000, 2);
    MAPPER::SaveData saved = Cartridge::GetMapper()->GrabSaveData();
    CPU::WriteMemory(0x8000, 0);
    Cartridge::GetMapper()->LoadSaveData(saved);
    EXPECT_EQ(Cartridge::GetMapper()->chrMap[0], 2u * 8192);
}

namespace {
// Five serial writes, lowest bit first, to one address.
void Serial(uint16_t address, uint8_t value) {
    for (int i = 0; i < 5; i++) CPU::WriteMemory(address, uint8_t((value >> i) & 1));
}
}  // namespace

TEST(Mapper1, SerialPortAndModes) {
    Rom rom(32, 0, 1);  // 512 KB PRG, CHR RAM
    PowerOn(rom);
    auto* m = static_cast<Mapper1*>(Cartridge::GetMapper());
    EXPECT_TRUE(m->largePrgRom);
    EXPECT_EQ(PPU::mirrorMode, PPU::SINGLE_LOWER);  // the header's arrangement is replaced
    Serial(0x8000, 0x02);
    EXPECT_EQ(m->control, 0x02);
    EXPECT_EQ(PPU::mirrorMode, PPU::VERTICAL);

    // A reset write discards a partial value and only sets the PRG mode bits.
    CPU::WriteMemory(0x8000, 1);
    CPU::WriteMemory(0x8000, 1);
    CPU::WriteMemory(0x8000, 1);
    CPU::WriteMemory(0x8000, 0x80);
    EXPECT_EQ(m->control, 0x0E);
    EXPECT_EQ(m->shiftCount, 0);
    Serial(0xE000, 0x03);
    EXPECT_EQ(m->prgBank, 0x03);

    // Mode 3 with the outer bank of a 512 KB ROM.
    Serial(0xA000, 0x10);
    EXPECT_EQ(m->prgMap[0], (3u + 16) * 16384);
    EXPECT_EQ(m->prgMap[2], 31u * 16384);
    Serial(0x8000, 0x0A | 0x10);  // mode 2; CHR 4 KB mode is ignored on large boards
    EXPECT_EQ(m->prgMap[0], 0u);
    EXPECT_EQ(m->prgMap[2], 3u * 16384);

    // PRG RAM disable.
    CPU::WriteMemory(0x6000, 0x42);
    EXPECT_EQ(CPU::ReadMemory(0x6000), 0x42);
    Serial(0xE000, 0x10);
    CPU::WriteMemory(0x6001, 0x43);
    EXPECT_EQ(CPU::ReadMemory(0x6000), 0);
    Serial(0xE000, 0x00);
    EXPECT_EQ(CPU::ReadMemory(0x6000), 0x42);
    EXPECT_EQ(CPU::ReadMemory(0x6001), 0);

    // A half-filled shift register survives a snapshot.
    CPU::WriteMemory(0x8000, 1);
    CPU::WriteMemory(0x8000, 0);
    MAPPER::SaveData saved = m->GrabSaveData();
    CPU::WriteMemory(0x8000, 0x80);
    m->LoadSaveData(saved);
    EXPECT_EQ(m->shiftCount, 2);
    EXPECT_EQ(m->shiftRegister, 0x08);
}

TEST(Mapper1, FourKilobyteChrMode) {
    Rom rom(2, 4, 1);
    PowerOn(rom);
    Mapper* m = Cartridge::GetMapper();
    Serial(0x8000, 0x10 | 0x0C);
    Serial(0xA000, 3);
    Serial(0xC000, 5);
    EXPECT_EQ(m->chrMap[0], 3u * 4096);
    EXPECT_EQ(m->chrMap[4], 5u * 4096);
}

TEST(Cartridge, NoCartridgeReadsAsNothing) {
    Rom rom;
    PowerOn(rom);
    Cartridge::mapper.reset();  // as after an unsupported board was refused
    EXPECT_EQ(CPU::ReadMemory(0x8000), 0);
    EXPECT_EQ(CPU::ReadMemory(0x6000), 0);
    EXPECT_EQ(CPU::WriteMemory(0x8000, 0x5A), 0x5A);
}
