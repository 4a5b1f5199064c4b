// The frame loop's fast paths (owed PPU dots, quiet stretches and tiles in one
// step, predicted status reads, skipped idle loops and waits, board hooks run
// only when they can see a change) must be invisible: every program run with
// them on and with them off (the exact clock, three PPU dots before every CPU
// cycle) ends every frame with the same snapshot, picture and sound, through
// a snapshot load and a change of speed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "unit/differential.h"
#include "unit/helpers.h"
#include "unit/random_program.h"

namespace {

struct Program {
    std::string name;  // also the test's name
    std::string path;  // empty: built by `build`, or else a random program for board `board`
    int board = 0;
    int frames = 0;
    std::vector<uint8_t> (*build)() = nullptr;
};

// Long runs of NOPs. With rendering and the vertical-blank NMI on, the NMI
// lands inside a run (its handler is the same run) and PPU events cut the
// runs short; with the PPU idle, only the end of the frame does.
std::vector<uint8_t> NopRuns(bool ppuOn) {
    testing_rom::Rom rom;
    if (ppuOn) {
        rom.Code(0x8000, {0xA9, 0x80, 0x8D, 0x00, 0x20,    // LDA #$80, STA $2000
                          0xA9, 0x1E, 0x8D, 0x01, 0x20});  // LDA #$1E, STA $2001
    }
    rom.Code(0xBFF0, {0x4C, 0x0A, 0x80});  // JMP $800A, back into the NOPs
    return rom.image;
}
std::vector<uint8_t> NopRunsPpuOn() { return NopRuns(true); }
std::vector<uint8_t> NopRunsPpuIdle() { return NopRuns(false); }

// A BRK at $A000 whose vector leads back to it, with the vertical-blank NMI
// on: the handler changes a stack byte the BRKs overwrite later and returns
// into the BRK, so each NMI breaks the run. With rendering off the PPU has
// few events and whole periods of BRKs pass at once.
std::vector<uint8_t> BrkLoop(uint8_t mask) {
    testing_rom::Rom rom;
    rom.Code(0x8000, {0xA9, 0x80, 0x8D, 0x00, 0x20,  // LDA #$80, STA $2000
                      0xA9, mask, 0x8D, 0x01, 0x20,  // LDA #mask, STA $2001
                      0x4C, 0x00, 0xA0});            // JMP $A000
    rom.Code(0x9000, {0xEE, 0x80, 0x01, 0x40});      // NMI: INC $0180, RTI
    rom.Code(0xA000, {0x00});                        // BRK, vector $A000
    return rom.image;
}
std::vector<uint8_t> BrkLoopRendering() { return BrkLoop(0x1E); }
std::vector<uint8_t> BrkLoopNoRendering() { return BrkLoop(0x00); }

// A cartridge sound chip playing one tone from the fixed last bank, so the
// comparison covers its sound: each pair is a register write (LDA, STA).
std::vector<uint8_t> ChipTone(int mapper, std::initializer_list<std::pair<uint16_t, uint8_t>> writes) {
    testing_rom::Rom rom(2, 1, mapper);
    uint16_t at = 0xE000;
    for (const auto& [address, value] : writes) {
        rom.Code(at, {0xA9, value, 0x8D, uint8_t(address), uint8_t(address >> 8)});
        at = uint16_t(at + 5);
    }
    rom.Code(at, {0x4C, uint8_t(at), uint8_t(at >> 8)});
    rom.SetVector(0xFFFC, 0xE000);
    return rom.image;
}
// VRC6's first pulse at about 440 Hz.
std::vector<uint8_t> Vrc6Tone() { return ChipTone(24, {{0x9000, 0x3F}, {0x9001, 0xFD}, {0x9002, 0x80}}); }
// The 5B's tone A at about 220 Hz.
std::vector<uint8_t> Sunsoft5bTone() {
    return ChipTone(69, {{0xC000, 0}, {0xE000, 0xFE}, {0xC000, 1}, {0xE000, 0}, {0xC000, 7}, {0xE000, 0x3E},
                         {0xC000, 8}, {0xE000, 0x0F}});
}
// VRC7's first channel keyed on with instrument 1.
std::vector<uint8_t> Vrc7Tone() {
    return ChipTone(85, {{0x9010, 0x30}, {0x9030, 0x10}, {0x9010, 0x10}, {0x9030, 0x20}, {0x9010, 0x20},
                         {0x9030, 0x19}});
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TestName(std::string s) {
    for (char& c : s) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// Every .nes file below dir, in a stable order.
void FindRoms(const std::string& dir, std::vector<std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) FindRoms(path, out);
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".nes") == 0) out.push_back(path);
    }
    closedir(d);
}

std::vector<Program> Programs() {
    std::vector<Program> list;
    for (const char* f : {"sprites_scene", "board_mmc3", "board_rambo", "board_mmc5", "board_mmc2", "board_mmc4",
                          "board_vrc4", "board_fme7", "chip_67", "chip_68", "chip_18", "chip_16", "chip_24", "chip_19", "chip_85"})
        list.push_back({std::string("fixture_") + f, std::string(QUILLMOTH_FIXTURES) + "/" + f + ".nes", 0, 120});
    list.push_back({"demo", QUILLMOTH_DEMO, 0, 240});
    list.push_back({"nop_runs_ppu_on", "", 0, 120, NopRunsPpuOn});
    list.push_back({"nop_runs_ppu_idle", "", 0, 120, NopRunsPpuIdle});
    list.push_back({"brk_loop_rendering", "", 0, 120, BrkLoopRendering});
    list.push_back({"brk_loop_no_rendering", "", 0, 120, BrkLoopNoRendering});
    list.push_back({"vrc6_tone", "", 0, 60, Vrc6Tone});
    list.push_back({"sunsoft5b_tone", "", 0, 60, Sunsoft5bTone});
    list.push_back({"vrc7_tone", "", 0, 60, Vrc7Tone});
    for (int board : Cartridge::SupportedBoards())
        list.push_back({"random_board_" + std::to_string(board), "", board, 60});
    const std::string roms = QUILLMOTH_TESTROMS;
    std::vector<std::string> found;
    FindRoms(roms, found);
    std::sort(found.begin(), found.end());
    for (const std::string& path : found)
        list.push_back({"testrom_" + TestName(path.substr(roms.size() + 1, path.size() - roms.size() - 5)), path, 0, 150});
    return list;
}

// A failure names the program, not its bytes.
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class FastPaths : public ::testing::TestWithParam<Program> {};

std::string FirstDifference(const Program& p, bool consoleTiming, CPU::Region region = CPU::Region::NTSC) {
    std::vector<uint8_t> image;
    if (p.build) {
        image = p.build();
    } else if (p.path.empty()) {
        std::mt19937 rng(uint32_t(20261218 + p.board));
        image = testing_rom::RandomProgram(p.board, rng);
    } else {
        image = ReadBytes(p.path);
    }
    if (image.empty()) return "cannot read " + p.path;
    differential::Options options;
    options.frames = p.frames;
    options.playerActions = true;
    options.consoleTiming = consoleTiming;
    options.region = region;
    return differential::FirstDifference(differential::Inserting(image), options);
}

TEST_P(FastPaths, EveryFrameEndsAsTheExactClockLeavesIt) { EXPECT_EQ(FirstDifference(GetParam(), false), ""); }

TEST_P(FastPaths, InConsoleTimingEveryFrameEndsAsTheExactClockLeavesIt) {
    EXPECT_EQ(FirstDifference(GetParam(), true), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, FastPaths, ::testing::ValuesIn(Programs()),
                         [](const ::testing::TestParamInfo<Program>& info) { return info.param.name; });

// The PAL and Dendy consoles, both timings, on programs that render, scroll,
// count lines on a board, mix sound and idle in loops: the fast paths keep
// to PAL's 3.2 dots a cycle and to the longer frame.
std::vector<Program> RegionPrograms() {
    std::vector<Program> list;
    for (const Program& p : Programs()) {
        for (const char* name : {"fixture_sprites_scene", "fixture_board_mmc3", "fixture_board_mmc5", "fixture_board_vrc4",
                                 "demo", "nop_runs_ppu_on", "brk_loop_rendering", "random_board_4",
                                 "testrom_vbl_nmi_timing_2_vbl_timing", "testrom_sprite_hit_tests_2005_10_05_09_timing_basics",
                                 "testrom_pal_apu_tests_08_irq_timing"})
            if (p.name == name) list.push_back(p);
    }
    return list;
}

class FastPathsInRegions : public ::testing::TestWithParam<Program> {};

TEST_P(FastPathsInRegions, OnPalAndDendyEveryFrameEndsAsTheExactClockLeavesIt) {
    for (CPU::Region region : {CPU::Region::PAL, CPU::Region::DENDY})
        for (bool console : {false, true})
            EXPECT_EQ(FirstDifference(GetParam(), console, region), "")
                << CPU::TimingOf(region).name << (console ? ", console timing" : ", design timing");
}

INSTANTIATE_TEST_SUITE_P(Programs, FastPathsInRegions, ::testing::ValuesIn(RegionPrograms()),
                         [](const ::testing::TestParamInfo<Program>& info) { return info.param.name; });

}  // namespace
