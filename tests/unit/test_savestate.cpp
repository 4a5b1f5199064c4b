// The machine record with the new boards: grab and load round trips, state
// restored after the game moved on, the save-state file pair, and damaged
// records refused before anything changes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "board_rom.h"
#include "core/boards/nintendo/mmc5.h"
#include "core/machine/savestate.h"
#include "emulator/files.h"

namespace {

// A board of each family with a program that keeps it busy: it writes the
// frame counter's low byte into a bank register or two and the interrupt
// registers, so that banks, counters and RAM all move.
struct Family {
    const char* name;
    int mapper;
    std::vector<std::pair<uint16_t, uint8_t>> setup;  // writes before the run
};

const Family kFamilies[] = {
    {"board 4", 4, {{0x8000, 2}, {0x8001, 7}, {0xC000, 9}, {0xC001, 0}, {0xE001, 0}, {0x6000, 0x31}}},
    {"board 64", 64, {{0x8000, 0x22}, {0x8001, 5}, {0xC000, 9}, {0xC001, 0}, {0xE001, 0}}},
    {"board 5", 5, {{0x5101, 3}, {0x5123, 7}, {0x5105, 0xE4}, {0x5203, 50}, {0x5204, 0x80}, {0x5102, 2},
                    {0x5103, 1}, {0x6000, 0x41}, {0x5104, 1}}},
    {"board 9", 9, {{0xB000, 3}, {0xC000, 4}, {0xD000, 5}, {0xE000, 6}, {0xA000, 1}}},
    {"board 10", 10, {{0xB000, 3}, {0xC000, 4}, {0xA000, 1}, {0x6000, 0x51}}},
    {"board 25", 25, {{0xB000, 3}, {0xB001, 1}, {0xF000, 0}, {0xF001, 0x0C}, {0xF002, 0x07}, {0x6000, 0x61}}},
    {"board 69", 69, {{0x8000, 14}, {0xA000, 0x80}, {0x8000, 13}, {0xA000, 0x80}, {0x8000, 8}, {0xA000, 0x80},
                      {0x6000, 0x71}}},
};

void Start(const Family& f) {
    std::vector<uint8_t> image = BoardRom::Make(f.mapper, 8, 16);
    ASSERT_NE(BoardRom::Insert(image), nullptr) << f.name;
    for (auto [a, v] : f.setup) CPU::WriteMemory(a, v);
    PPU::mask = PPU::MASK_SHOW_BG | PPU::MASK_SHOW_SPRITES;
}

std::vector<uint8_t> Bytes(const CPU::SaveData& s) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&s);
    return {p, p + sizeof s};
}

// Snapshots are taken between frames, as the program takes them.
void RunFrames(int n) {
    for (int i = 0; i < n; i++) CPU::RunFrame();
}

TEST(SaveState, GrabThenLoadChangesNothing) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        Start(f);
        RunFrames(2);
        const auto first = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        std::string reason;
        ASSERT_TRUE(CPU::CheckSaveData(*first, reason)) << reason;
        CPU::LoadSaveData(*first);
        EXPECT_EQ(Bytes(CPU::GrabSaveData()), Bytes(*first));
    }
}

// A snapshot loaded after the game has moved on brings back the same
// machine: running on from it gives the same record as running on from the
// moment it was taken.
TEST(SaveState, LoadAfterTheGameMovedOnResumesExactly) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        Start(f);
        RunFrames(2);
        const auto saved = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        RunFrames(1);
        const auto expected = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        for (auto [a, v] : f.setup) CPU::WriteMemory(a, uint8_t(v ^ 0x5A));  // the game moves on
        RunFrames(3);
        CPU::LoadSaveData(*saved);
        RunFrames(1);
        EXPECT_EQ(Bytes(CPU::GrabSaveData()), Bytes(*expected));
    }
}

std::string TempFile(const std::string& name) { return ::testing::TempDir() + "savestate_" + name; }

TEST(SaveStateFile, WrittenAndReadBackAsOneZlibStream) {
    Start(kFamilies[2]);
    RunFrames(1);
    const std::string path = TempFile("board5.quilsav");
    ASSERT_TRUE(Files::CreateSaveState(path));
    const auto saved = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[0], 0x78);
    EXPECT_EQ(file[1], 0x9C);
    std::vector<uint8_t> raw(30000);
    uLongf size = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &size, file.data(), file.size()), Z_OK);
    ASSERT_EQ(size, 25288u);
    raw.resize(size);
    EXPECT_EQ(raw, Bytes(*saved));

    RunFrames(2);
    std::string reason;
    ASSERT_TRUE(Files::LoadSaveState(path, reason)) << reason;
    EXPECT_EQ(Bytes(CPU::GrabSaveData()), Bytes(*saved));
}

TEST(SaveStateFile, NamedAfterTheGameInTheSaveFolder) {
    std::vector<uint8_t> image = BoardRom::Make(4, 8, 16);
    std::string reason;
    ASSERT_TRUE(Cartridge::LoadImage(image, "/some/where/Some Game.nes", reason));
    Console::PowerOn();
    Files::SetSaveDirectory(::testing::TempDir());
    const std::string path = ::testing::TempDir() + "Some Game.quilsav";
    std::remove(path.c_str());
    EXPECT_TRUE(Cartridge::CreateSaveState(3));
    EXPECT_TRUE(std::ifstream(path).good());
    EXPECT_TRUE(Cartridge::LoadSaveState(0));
    Files::SetSaveDirectory("/nonexistent-folder/");
    EXPECT_FALSE(Cartridge::CreateSaveState(0));
    EXPECT_FALSE(Cartridge::LoadSaveState(0));
    Files::SetSaveDirectory("");
}

// Records with one field set to what a running machine never holds: refused,
// and the machine left exactly as it was.
TEST(SaveStateCheck, HostileFieldsAreRefusedBeforeAnythingChanges) {
    struct Case {
        const char* what;
        int mapper;
        void (*damage)(CPU::SaveData&);
    };
    const Case cases[] = {
        {"frame budget NaN", 0, [](CPU::SaveData& s) { s.timingCycle = std::nan(""); }},
        {"frame budget huge", 0, [](CPU::SaveData& s) { s.timingCycle = 1e300; }},
        {"wait cycles", 0, [](CPU::SaveData& s) { s.waitCycles = 0x7FFFFFFF; }},
        {"mirror mode", 0, [](CPU::SaveData& s) { s.ppuData.mirrorMode = 7; }},
        {"PPU line", 0, [](CPU::SaveData& s) { s.ppuData.scanline = -100; }},
        {"PPU dot", 0, [](CPU::SaveData& s) { s.ppuData.ppuCycle = 341; }},
        {"PRG slot", 4, [](CPU::SaveData& s) { s.mapperData.prgMap[1] = 0xFFFFE000; }},
        {"CHR slot", 69, [](CPU::SaveData& s) { s.mapperData.chrMap[7] = 131072; }},
        {"board 5 RAM page", 5, [](CPU::SaveData& s) { s.mapperData.regs[Mapper5::REG_WORK_RAM_PAGE] = 8; }},
        {"board 5 background map", 5, [](CPU::SaveData& s) { s.mapperData.regs[Mapper5::REG_BG_CHR_MAP + 2] = 2; }},
        {"board 9 latch", 9, [](CPU::SaveData& s) { s.mapperData.regs[8] = 0x00; }},
        {"board 25 prescaler", 25, [](CPU::SaveData& s) { s.mapperData.regs[9] = 0x80; }},
        {"board 69 command", 69, [](CPU::SaveData& s) { s.mapperData.regs[12] = 0x10; }},
        {"board 1 shift count", 1, [](CPU::SaveData& s) { s.mapperData.regs[5] = 5; }},
        {"board 4 mirroring flag", 4, [](CPU::SaveData& s) { s.mapperData.regs[9] = 2; }},
        {"board 64 IRQ mode", 64, [](CPU::SaveData& s) { s.mapperData.regs[4] = 2; }},
        {"board 66 bank register", 66, [](CPU::SaveData& s) { s.mapperData.regs[0] = 0x40; }},
        {"board 25 CHR bank high byte", 25, [](CPU::SaveData& s) { s.mapperData.regs[12 + 15] = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(BoardRom::Insert(BoardRom::Make(c.mapper, 8, 16)), nullptr);
        PPU::mask = PPU::MASK_SHOW_BG;
        RunFrames(1);
        const auto before = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        auto bad = std::make_unique<CPU::SaveData>(*before);
        c.damage(*bad);
        std::string reason;
        EXPECT_FALSE(CPU::CheckSaveData(*bad, reason));
        EXPECT_FALSE(reason.empty());

        // Through the file: refused the same way, nothing changed.
        const std::string path = TempFile("hostile.quilsav");
        std::vector<uint8_t> packed(compressBound(sizeof *bad));
        uLongf n = packed.size();
        ASSERT_EQ(compress(packed.data(), &n, reinterpret_cast<const Bytef*>(bad.get()), sizeof *bad), Z_OK);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), std::streamsize(n));
        EXPECT_FALSE(Files::LoadSaveState(path, reason));
        EXPECT_EQ(Bytes(CPU::GrabSaveData()), Bytes(*before));
    }
}

// Random damage anywhere in the record: whatever the check lets through loads
// and runs; nothing reads or writes outside a buffer (run under the address
// sanitizer to see it).
TEST(SaveStateCheck, RandomDamageIsRefusedOrSurvived) {
    std::mt19937 rng(2024);
    const int mappers[] = {4, 5, 9, 10, 25, 64, 69, 1, 2};
    int accepted = 0;
    for (int round = 0; round < 90; round++) {
        ASSERT_NE(BoardRom::Insert(BoardRom::Make(mappers[round % 9], 8, 16)), nullptr);
        PPU::mask = PPU::MASK_SHOW_BG | PPU::MASK_SHOW_SPRITES;
        RunFrames(1);
        auto record = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        uint8_t* bytes = reinterpret_cast<uint8_t*>(record.get());
        // Mostly the small fields (registers, slots, PPU state), sometimes anywhere.
        for (int k = 0; k < 12; k++) {
            size_t at;
            switch (rng() % 4) {
                case 0: at = offsetof(CPU::SaveData, mapperData) + rng() % 64; break;
                case 1: at = offsetof(CPU::SaveData, mapperData) + offsetof(MAPPER::SaveData, prgMap) + rng() % 48; break;
                case 2: at = offsetof(CPU::SaveData, ppuData) + 2564 + rng() % 44; break;
                default: at = rng() % sizeof *record; break;
            }
            bytes[at] = uint8_t(rng());
        }
        std::string reason;
        if (CPU::CheckSaveData(*record, reason)) {
            accepted++;
            CPU::LoadSaveData(*record);
            RunFrames(1);
        }
    }
    EXPECT_GT(accepted, 0) << "some damaged records are harmless and load";
}

}  // namespace
