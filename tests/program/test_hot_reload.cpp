// Hot reload through the main loop's own pass: a ROM rewritten while it runs
// is started again within a second; a file written in pieces is never taken
// half-written, and one that stays broken is named; what a reload keeps.
#include <SDL.h>

#include <filesystem>
#include <functional>

#include "core/cart/cartridge.h"
#include "emulator/hot_reload.h"
#include "harness.h"

namespace program {
namespace {

// Board 4 with the battery bit: each start adds one to $6000, then its NMI
// counts frames at $6001. `mark` is the byte at $E200 and `prg16k` its
// size, the two things the tests change between builds.
std::vector<uint8_t> BuildRom(uint8_t mark, int prg16k = 2) {
    testing_rom::Rom rom(prg16k, 1, 4, 0x02);
    rom.SetVector(0xFFFC, 0xE000);
    rom.SetVector(0xFFFA, 0xE100);
    // INC $6000; LDA #$80; STA $2000; JMP *
    rom.Code(0xE000, {0xEE, 0x00, 0x60, 0xA9, 0x80, 0x8D, 0x00, 0x20, 0x4C, 0x08, 0xE0});
    // INC $6001; RTI
    rom.Code(0xE100, {0xEE, 0x01, 0x60, 0x40});
    rom.Code(0xE200, {mark});
    return rom.image;
}

uint8_t Mark() { return Cartridge::ReadPRG(0xE200); }

class HotReload : public testing::Test {
protected:
    void SetUp() override {
        ResetProgram();
        Emulator::SetHotReload(true);
        Emulator::SetReloadKeeps(Emulator::ReloadKeeps::NOTHING);
        rom = workDir + "/Build.nes";
        WriteFile(rom, BuildRom(1));
        ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
        Passes(10);
    }
    void TearDown() override {
        Emulator::Eject();
        Emulator::SetReloadKeeps(Emulator::ReloadKeeps::NOTHING);
    }
    // Passes at about the display's pace until `done` or `ms` have gone by;
    // the milliseconds it took, or -1 when it never happened.
    static int PassUntil(const std::function<bool()>& done, int ms) {
        const uint32_t start = SDL_GetTicks();
        while (SDL_GetTicks() - start < uint32_t(ms)) {
            Pass();
            if (done()) return int(SDL_GetTicks() - start);
            SDL_Delay(10);
        }
        return -1;
    }
    static std::string SavFile() { return Emulator::GetSavePath() + "Build.sav"; }
    std::string rom;
};

TEST_F(HotReload, ARebuiltRomStartsAgainWithinASecond) {
    ASSERT_EQ(Mark(), 1);
    WriteFile(rom, BuildRom(2));
    const int took = PassUntil([] { return Mark() == 2; }, 1000);
    ASSERT_GE(took, 0) << "not reloaded within a second";
    EXPECT_EQ(MessageText(), "ROM RELOADED");
    Passes(2);
    // Powered on afresh: the frame count starts again, the battery RAM clear.
    EXPECT_LT(Cartridge::ReadPRG(0x6001), 10);
    EXPECT_EQ(Cartridge::ReadPRG(0x6000), 1);
    // The old game's battery RAM went to its file, which the fresh start leaves alone.
    Passes(3);
    Emulator::Eject();
    EXPECT_EQ(ReadFile(SavFile()).at(0), 1);

    // Off: a rebuild is not taken.
    ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
    Emulator::SetHotReload(false);
    WriteFile(rom, BuildRom(3));
    EXPECT_EQ(PassUntil([] { return Mark() == 3; }, 600), -1);
    Emulator::SetHotReload(true);
}

TEST_F(HotReload, AFileWrittenInPiecesIsTakenOnlyWhole) {
    const std::vector<uint8_t> next = BuildRom(2);
    const size_t pieces = 4, piece = next.size() / pieces;
    std::vector<uint8_t> part;
    for (size_t i = 0; i + 1 < pieces; ++i) {
        part.insert(part.end(), next.begin() + std::ptrdiff_t(i * piece), next.begin() + std::ptrdiff_t((i + 1) * piece));
        WriteFile(rom, part);
        // The second piece rests long past the settling time: still cut short.
        EXPECT_EQ(PassUntil([] { return Mark() != 1; }, i == 1 ? 700 : 150), -1) << "piece " << i;
        EXPECT_TRUE(Emulator::IsLoaded());
    }
    // Left cut short: said once, and the old game keeps running.
    const int before = Cartridge::ReadPRG(0x6001);
    ASSERT_GE(PassUntil([] { return MessageText().rfind("ROM NOT RELOADED", 0) == 0; }, 3000), 0);
    EXPECT_NE(MessageText().find("TRUNCATED"), std::string::npos) << MessageText();
    EXPECT_EQ(Mark(), 1);
    EXPECT_NE(Cartridge::ReadPRG(0x6001), before);

    WriteFile(rom, next);
    EXPECT_GE(PassUntil([] { return Mark() == 2; }, 1000), 0);
    EXPECT_EQ(MessageText(), "ROM RELOADED");
}

TEST_F(HotReload, ABrokenOrForeignFileNeverReplacesTheGame) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* said;
    };
    std::vector<uint8_t> board74 = BuildRom(2);
    board74[6] = uint8_t((board74[6] & 0x0F) | 0xA0), board74[7] = 0x40;  // board 74
    const Case cases[] = {
        {"empty", {}, "EMPTY"},
        {"not a ROM", std::vector<uint8_t>(40000, 0x55), "NOT AN INES"},
        {"unsupported board", board74, "BOARD 74 IS NOT SUPPORTED"},
    };
    for (const Case& c : cases) {
        WriteFile(rom, c.bytes);
        ASSERT_GE(PassUntil([] { return MessageText().rfind("ROM NOT RELOADED", 0) == 0; }, 3000), 0) << c.what;
        EXPECT_NE(MessageText().find(c.said), std::string::npos) << c.what << ": " << MessageText();
        EXPECT_EQ(Mark(), 1) << c.what;
        EXPECT_TRUE(Emulator::IsLoaded()) << c.what;
        Emulator::GetMessage()->text[0] = '\0';
    }
}

TEST_F(HotReload, WhatAReloadKeeps) {
    struct Case {
        Emulator::ReloadKeeps keeps;
        int prg16k;         // the rebuilt ROM's size
        bool stateKept;     // the whole machine went on
        int starts;         // $6000 after the reload
        const char* said;
    };
    const Case cases[] = {
        {Emulator::ReloadKeeps::BATTERY, 2, false, 2, "ROM RELOADED"},
        {Emulator::ReloadKeeps::STATE, 2, true, 1, "ROM RELOADED"},
        // Another size: the state cannot go over; powered on with the battery.
        {Emulator::ReloadKeeps::STATE, 4, false, 2, "ROM RELOADED (POWERED ON)"},
    };
    uint8_t mark = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Emulator::Eject();
        std::filesystem::remove(SavFile());
        WriteFile(rom, BuildRom(mark, 2));
        ASSERT_TRUE(Emulator::RunGame(rom.c_str()));
        Emulator::SetReloadKeeps(c.keeps);
        Passes(30);
        ASSERT_EQ(Cartridge::ReadPRG(0x6000), 1);
        const int frames = Cartridge::ReadPRG(0x6001);
        ASSERT_GE(frames, 20);
        const uint8_t ram = CPU::ram[0x0400] = uint8_t(0xA5);
        ++mark;
        WriteFile(rom, BuildRom(mark, c.prg16k));
        ASSERT_GE(PassUntil([mark] { return Mark() == mark; }, 1000), 0);
        EXPECT_EQ(MessageText(), c.said);
        Passes(2);
        EXPECT_EQ(Cartridge::ReadPRG(0x6000), c.starts);
        // The battery RAM's frame count goes on in both; CPU RAM only with the state.
        EXPECT_GE(Cartridge::ReadPRG(0x6001), frames);
        EXPECT_EQ(CPU::ram[0x0400] == ram, c.stateKept);
        Emulator::Eject();
        ++mark;
    }
}

}  // namespace
}  // namespace program
