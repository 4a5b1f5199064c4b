// iNES loading, the board factory, bank mapping and the simple boards.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/boards/discrete.h"
#include "core/boards/nintendo/mmc1.h"
#include "core/machine/savestate.h"
#include "unit/helpers.h"

using namespace testing_rom;

namespace {
// Five serial writes, lowest bit first, to one address.
void Serial(uint16_t address, uint8_t value) {
    for (int i = 0; i < 5; i++) CPU::WriteMemory(address, uint8_t((value >> i) & 1));
}
}  // namespace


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
    } cases[] = {{0xA1, 0x40, false}, {0x00, 0x00, true}, {0x10, 0x54, false}, {0x10, 0x00, true}, {0x20, 0x40, true}};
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
    {  // board 0 whose header has the battery bit: 8 KB of RAM at $6000-$7FFF
        Rom rom(1, 1, 0, 0x02);
        PowerOn(rom);
        CPU::WriteMemory(0x6000, 9);
        CPU::WriteMemory(0x7FFF, 0xA5);
        EXPECT_EQ(CPU::ReadMemory(0x6000), 9);
        EXPECT_EQ(CPU::ReadMemory(0x7FFF), 0xA5);
        const uint8_t rom8000 = CPU::ReadMemory(0x8000);
        CPU::WriteMemory(0x8000, uint8_t(rom8000 + 1));  // still ROM, no register
        EXPECT_EQ(CPU::ReadMemory(0x8000), rom8000);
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

TEST(Mapper, ChrRomIgnoresWritesOnEveryBoard) {
    for (int board : {0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 19, 24, 25, 26, 64, 66, 69, 85}) {
        Rom rom(2, 2, board);
        for (size_t i = 0; i < 16384; i++) rom.Chr(i) = uint8_t(i * 7 + 3);
        PowerOn(rom);
        // A start-up loop that clears pattern memory, as games and demos do.
        for (uint16_t a = 0; a < 0x2000; a++) PPU::write8(a, 0);
        const Mapper* m = Cartridge::GetMapper();
        for (uint16_t a : {0x0000, 0x0010, 0x0FFF, 0x1000, 0x1ABC, 0x1FFF}) {
            const uint32_t offset = m->chrMap[a >> 10] + (a & 0x3FF);
            EXPECT_EQ(PPU::read8(a), uint8_t(offset * 7 + 3)) << "board " << board << " at $" << std::hex << a;
        }
    }
}

TEST(Mapper, ChrRamWritesGoThroughTheSlotTable) {
    Rom rom(2, 0, 1);
    PowerOn(rom);
    Mapper* m = Cartridge::GetMapper();
    Serial(0x8000, 0x10 | 0x0C);  // 4 KB CHR mode
    Serial(0xA000, 1);            // $0000 shows the second 4 KB, $1000 the first
    Serial(0xC000, 0);
    PPU::write8(0x0010, 0xAB);
    PPU::write8(0x1020, 0xCD);
    EXPECT_EQ(PPU::read8(0x0010), 0xAB);
    EXPECT_EQ(PPU::read8(0x1020), 0xCD);
    EXPECT_EQ(m->chr[0x1010], 0xAB);  // where the window points, not the PPU address
    EXPECT_EQ(m->chr[0x0020], 0xCD);
    EXPECT_EQ(PPU::read8(0x1010), 0);
    Serial(0xA000, 0);  // both windows on the first 4 KB
    EXPECT_EQ(PPU::read8(0x0020), 0xCD);
    EXPECT_EQ(PPU::read8(0x0010), 0);
}

TEST(Mapper, Board2SelectsEveryBankOfItsRom) {
    struct Case {
        int prgBanks;
        uint8_t written;
        uint32_t bank;
    } cases[] = {
        {8, 0x07, 7},   {8, 0x08, 0},   {8, 0xFF, 7},  // 128 KB: three bits, as always
        {16, 0x0F, 15}, {16, 0x1A, 10},                // 256 KB: four
        {32, 0x1F, 31}, {32, 0x10, 16}, {32, 0x3E, 30},  // 512 KB: five
    };
    for (const Case& c : cases) {
        Rom rom(c.prgBanks, 0, 2);
        for (int bank = 0; bank < c.prgBanks; bank++) rom.Prg(size_t(bank) * 16384 + 0x123) = uint8_t(bank);
        PowerOn(rom);
        CPU::WriteMemory(0x8000, c.written);
        const uint32_t last = uint32_t(c.prgBanks - 1);
        EXPECT_EQ(CPU::ReadMemory(0x8123), c.bank) << c.prgBanks << " banks, wrote $" << std::hex << int(c.written);
        EXPECT_EQ(CPU::ReadMemory(0xC123), last) << c.prgBanks << " banks";
    }
}

TEST(Cartridge, TrainerIsSkippedAndPlacedAtSevenThousand) {
    for (int board : {0, 1}) {
        Rom plain(2, 1, board);
        plain.Prg(0) = 0x11;
        plain.Chr(0) = 0x22;
        std::vector<uint8_t> image(plain.image.begin(), plain.image.begin() + 16);
        image[6] |= 0x04;
        for (int i = 0; i < 512; i++) image.push_back(uint8_t(i ^ 0x5A));
        image.insert(image.end(), plain.image.begin() + 16, plain.image.end());

        std::string reason;
        std::vector<uint8_t> cut(image.begin(), image.end() - 1);
        EXPECT_FALSE(Cartridge::LoadImage(cut, "cut.nes", reason)) << "the size check counts the trainer";
        EXPECT_NE(reason.find("truncated"), std::string::npos) << reason;

        ASSERT_TRUE(Cartridge::LoadImage(image, "trainer.nes", reason)) << reason;
        Console::PowerOn();
        EXPECT_EQ(CPU::ReadMemory(0x8000), 0x11) << "board " << board;
        EXPECT_EQ(CPU::PC, 0x8000) << "the reset vector comes from PRG ROM";
        EXPECT_EQ(PPU::read8(0x0000), 0x22) << "board " << board;
        for (int i : {0, 1, 0x1FF}) EXPECT_EQ(CPU::ReadMemory(uint16_t(0x7000 + i)), uint8_t(i ^ 0x5A)) << i;
        EXPECT_EQ(CPU::ReadMemory(0x7200), 0);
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

TEST(Mapper1, PortIgnoresAWriteInTheCycleAfterAnother) {
    Rom rom(2, 0, 1);
    PowerOn(rom);
    auto* m = static_cast<Mapper1*>(Cartridge::GetMapper());
    // Writes are placed in chosen cycles, as the n-th access of an instruction.
    auto writeAt = [](int32_t cycle, uint8_t val) {
        CPU::cpuCycle = cycle;
        CPU::waitCycles = 1;
        CPU::WriteMemory(0x8000, val);
    };
    writeAt(100, 1);
    writeAt(101, 1);  // ignored
    EXPECT_EQ(m->shiftCount, 1);
    writeAt(103, 1);
    EXPECT_EQ(m->shiftCount, 2);
    writeAt(104, 0x80);  // a reset is ignored as well
    EXPECT_EQ(m->shiftCount, 2);
    writeAt(-1, 1);  // the cycle count wraps
    writeAt(0, 1);
    EXPECT_EQ(m->shiftCount, 3);

    // Nothing saved marks the last write: after a load the next one is taken
    // even in the cycle after the last write before it.
    const MAPPER::SaveData saved = m->GrabSaveData();
    writeAt(200, 0x80);
    m->LoadSaveData(saved);
    writeAt(201, 1);
    EXPECT_EQ(m->shiftCount, 4);
}

// The reset idiom: a read-modify-write of a ROM byte holding $FF. Its first
// write ($FF) resets the port, its second comes in the next cycle and is
// ignored; the write after that counts again.
TEST(Mapper1, ReadModifyWriteOfAnFFByteResetsThePortOnce) {
    for (uint8_t op : {0xEE, 0xCE, 0x0E, 0x4E, 0x2E, 0x6E, 0xFE, 0xEF, 0x0F, 0xDF, 0x7B}) {
        Rom rom(2, 0, 1);
        // $8000: three data bits, the read-modify-write of $9000, one more bit.
        rom.Code(0x8000, {0xA9, 0x01, 0x8D, 0x00, 0x80, 0x8D, 0x00, 0x80, 0x8D, 0x00, 0x80,  // LDA #1, STA x3
                          op, 0x00, 0x90,                                                    // op $9000
                          0xA9, 0x01, 0x8D, 0x00, 0xA0});                                    // LDA #1, STA $A000
        rom.At(0x9000) = 0xFF;
        PowerOn(rom);
        auto* m = static_cast<Mapper1*>(Cartridge::GetMapper());
        CPU::X = CPU::Y = 0;
        for (int i = 0; i < 4; i++) StepInstruction();
        ASSERT_EQ(m->shiftCount, 3);
        m->control = 0x00;
        StepInstruction();
        EXPECT_EQ(m->shiftCount, 0) << std::hex << int(op);
        EXPECT_EQ(m->shiftRegister, 0) << std::hex << int(op);
        EXPECT_EQ(m->control, 0x0C) << std::hex << int(op);
        StepInstruction();
        StepInstruction();
        EXPECT_EQ(m->shiftCount, 1) << std::hex << int(op);
    }
}

// The same idiom in a program of ours, through the frame loop; a snapshot
// taken and loaded back after every frame changes nothing.
TEST(Mapper1, ResetIdiomFixtureThroughTheFrameLoop) {
    std::ifstream in(std::string(QUILLMOTH_FIXTURES) + "/board_mmc1.nes", std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (bool snapshots : {false, true}) {
        std::string reason;
        ASSERT_TRUE(Cartridge::LoadImage(image, "board_mmc1.nes", reason)) << reason;
        CPU::PowerOn();
        PPU::Reset();
        APU::Reset();
        for (int frame = 0; frame < 10; frame++) {
            CPU::RunFrame();
            if (snapshots) CPU::LoadSaveData(CPU::GrabSaveData());
        }
        ASSERT_EQ(CPU::ram[0xFF], 0xA5) << "the fixture did not finish";
        EXPECT_EQ(CPU::ram[0xF0], 0) << "bank marker after INC of $FF";
        EXPECT_EQ(CPU::ram[0xF1], uint8_t(12 * 29)) << "CHR page after LSR of $01";
    }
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
