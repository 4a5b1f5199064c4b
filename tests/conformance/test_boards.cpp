// The board fixtures through the runner: what each program measured on its
// board, and save states written at one frame and resumed in a new process.
#include <gtest/gtest.h>

#include "runner_process.h"

#include <zlib.h>

#include "core/machine/savestate.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace conformance;

std::string Fixture(const std::string& name) { return std::string(QUILLMOTH_FIXTURES) + "/" + name + ".nes"; }
std::string Temp(const std::string& name) { return ::testing::TempDir() + "boards_" + name; }

// The fixture's result bytes $F0-$FE after `frames` frames.
std::vector<uint8_t> Results(const std::string& name, int frames = 12) {
    const std::string ram = Temp(name + ".ram");
    std::string out;
    EXPECT_EQ(RunQuillmoth("--frames " + std::to_string(frames) + " --ram " + ram + " " + Fixture(name), &out), 0) << out;
    const std::vector<uint8_t> bytes = ReadAll(ram);
    if (bytes.size() != 2048) return {};
    EXPECT_EQ(bytes[0xFF], 0xA5) << name << " did not finish";
    return std::vector<uint8_t>(bytes.begin() + 0xF0, bytes.begin() + 0xFF);
}

// The pattern byte the fixtures' CHR holds at `index` of 1 KB page `page`.
uint8_t ChrByte(int page, int index) { return uint8_t(page * 29 + index * 7); }

TEST(BoardFixtures, Board4) {
    const std::vector<uint8_t> r = Results("board_mmc3");
    ASSERT_EQ(r.size(), 15u);
    const std::vector<uint8_t> expected = {1, 1, 2, ChrByte(5, 0), ChrByte(5, 0), 0x5A, 0xFF, 0xC3, 30};
    EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 9), expected);
}

TEST(BoardFixtures, Board64) {
    const std::vector<uint8_t> r = Results("board_rambo");
    ASSERT_EQ(r.size(), 15u);
    const std::vector<uint8_t> expected = {1, 2, 0, ChrByte(9, 0), 0x77, 2};
    EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 6), expected);
}

TEST(BoardFixtures, Board5) {
    const std::vector<uint8_t> r = Results("board_mmc5");
    ASSERT_EQ(r.size(), 15u);
    const std::vector<uint8_t> expected = {0x20, 0x4E, 1, 0, 0x66, 0xAB, 0xFF, 0xFF, 0xC0, 1};
    EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 10), expected);
}

TEST(BoardFixtures, Boards9And10) {
    for (const char* name : {"board_mmc2", "board_mmc4"}) {
        const bool board10 = std::string(name) == "board_mmc4";
        const std::vector<uint8_t> r = Results(name);
        ASSERT_EQ(r.size(), 15u);
        const std::vector<uint8_t> expected = {
            uint8_t(board10 ? 2 : 1), 3, ChrByte(4, 0), ChrByte(4, 0), ChrByte(8, 0), ChrByte(12, 0), 0x3C,
            uint8_t(board10 ? 0xE7 : 0)};
        EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 8), expected) << name;
    }
}

// Board 25 with latch 200 and board 23 with latch 234 run one program: the
// board-25 counter fires at 222, the VRC4's on its overflow at 256, so both
// interrupt 22 clocks after the reload.
TEST(BoardFixtures, Board25AndTheVrc4Counter) {
    for (const char* name : {"board_vrc4", "board_vrc23"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> r = Results(name);
        ASSERT_EQ(r.size(), 15u);
        EXPECT_EQ(r[0], 9) << "cycle mode: interrupt in the 22nd cycle";
        EXPECT_EQ(r[7], 8) << "the same, one cycle later in the INX run";
        const std::vector<uint8_t> expected = {ChrByte(5, 0), ChrByte(0x15, 0), 0x21, 0x3D, 0x5E};
        EXPECT_EQ(std::vector<uint8_t>(r.begin() + 1, r.begin() + 6), expected);
        EXPECT_TRUE(r[6] == 11 || r[6] == 12) << "line mode: one every 22 lines, " << int(r[6]);
    }
}

TEST(BoardFixtures, Board69) {
    const std::vector<uint8_t> r = Results("board_fme7");
    ASSERT_EQ(r.size(), 15u);
    EXPECT_EQ(r[0], 6) << "counter $0010: interrupt in the 16th cycle";
    EXPECT_EQ(r[7], 5) << "the same, one cycle later in the INX run";
    const std::vector<uint8_t> expected = {1, 0x4B, 2, ChrByte(7, 0), 0x3E};
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 1, r.begin() + 6), expected);
    EXPECT_TRUE(r[6] == 12 || r[6] == 13) << int(r[6]);
}

// The step-list fixtures (discrete.inc): each one's steps are in its source,
// with the bytes the hardware gives for them.
template <size_t N>
void ExpectStepResults(const std::pair<const char*, std::vector<uint8_t>> (&cases)[N]) {
    for (const auto& [name, expected] : cases) {
        const std::vector<uint8_t> r = Results(name, 4);
        ASSERT_EQ(r.size(), 15u) << name;
        EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + long(expected.size())), expected) << name;
        EXPECT_EQ(r[expected.size()], 0) << name << " reported more than expected";
    }
}

// The self-flashing board 30 through the runner's battery file: what the
// fixture flashed in one run is there in the next, and the ROM file is the same.
TEST(BoardFixtures, Board30FlashOutlivesTheRun) {
    const std::string sav = Temp("discrete_30_flash.sav"), ram = Temp("discrete_30_flash_again.ram");
    std::remove(sav.c_str());
    const std::vector<uint8_t> romBefore = ReadAll(Fixture("discrete_30_flash"));
    std::string out;
    ASSERT_EQ(RunQuillmoth("--frames 4 --sav " + sav + " " + Fixture("discrete_30_flash"), &out), 0) << out;
    const std::vector<uint8_t> file = ReadAll(sav);
    ASSERT_EQ(file.size(), 131072u) << "the whole PRG ROM as flashed";
    EXPECT_EQ(file[2 * 16384], 0x0A);
    EXPECT_EQ(file[2 * 16384 + 0x1000], 0x33);
    EXPECT_EQ(ReadAll(Fixture("discrete_30_flash")), romBefore);

    ASSERT_EQ(RunQuillmoth("--frames 4 --sav " + sav + " --ram " + ram + " " + Fixture("discrete_30_flash"), &out), 0)
        << out;
    const std::vector<uint8_t> bytes = ReadAll(ram);
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(bytes[0xF0], 0x0A) << "bank 2 starts as the first run left it";
    EXPECT_EQ(bytes[0xF2], 0x33);
}

TEST(BoardFixtures, DiscreteBoards) {
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"discrete_1", {0x0E, 0xAE, 0x5C, 0x44, 0x33, 0x22, 0x5C}},
        {"discrete_13", {0x02, 0xA2, 0x5A, 0x5A, 0xA3}},
        {"discrete_28", {0xCE, 0x46, 0xA6, 0x33, 0xC2, 0x77, 0x44}},
        {"discrete_30", {0x0E, 0xAE, 0xD2, 0x88, 0x77, 0x44}},
        {"discrete_30_flash", {0x04, 0xFF, 0x33, 0x5A, 0x0A, 0x0A, 0xBF, 0xB5, 0xBF, 0x0A, 0x0E}},
        {"discrete_34", {0x02, 0x8A, 0x46, 0x33}},
        {"discrete_34_nina", {0x00, 0x74, 0x5C, 0xB8, 0x46, 0x5E, 0x01}},
        {"discrete_38", {0x02, 0x46, 0xD0, 0x46, 0x22}},
        {"discrete_71", {0x0E, 0x6E, 0x33, 0x44, 0x33}},
        {"discrete_78", {0x0E, 0xAE, 0xD0, 0x77, 0x44}},
        {"discrete_78_hd", {0x22, 0x33, 0x0E}},
        {"discrete_79", {0x02, 0x46, 0xB8, 0x46, 0x02, 0xE8}},
        {"discrete_146", {0x02, 0x46, 0xB8, 0x46, 0x02, 0xE8}},
        {"discrete_87", {0x00, 0xD0, 0xE8, 0x02}},
        {"discrete_94", {0x0E, 0x6E, 0x0E, 0x33}},
        {"discrete_97", {0xE0, 0xE6, 0x22, 0x33, 0x44, 0xE6}},
        {"discrete_140", {0x8A, 0xB8, 0x46, 0x00}},
        {"discrete_152", {0x6E, 0xD0, 0x77, 0x44}},
        {"discrete_180", {0x00, 0x0A, 0x22}},
        {"discrete_184", {0xE8, 0x44, 0x02}},
        {"discrete_185", {0x00, 0xFF, 0xFF, 0x70}},
        {"discrete_185_sub4", {0x00, 0xFF, 0x31}},
        {"discrete_232", {0x06, 0xCE, 0x33}},
    };
    ExpectStepResults(cases);
}

TEST(BoardFixtures, Board4Variants) {
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"discrete_118", {0x22, 0x44, 0x44, 0x33, 0x91}},
        {"discrete_119", {0x57, 0x57, 0x5A, 0x5E}},
    };
    ExpectStepResults(cases);
}

TEST(BoardFixtures, Board73) {
    const std::vector<uint8_t> r = Results("board_vrc3");
    ASSERT_EQ(r.size(), 15u);
    EXPECT_EQ(r[0], 9) << "16-bit mode, latch $FFEA: interrupt in the 22nd cycle";
    EXPECT_EQ(r[1], 9) << "8-bit mode, latch $12EA: the low byte alone counts";
    EXPECT_EQ(r[2], 0xFF) << "16-bit mode, latch $12EA: nothing within the run";
    EXPECT_EQ(r[3], 2);
    EXPECT_EQ(r[4], 0x5E);
}

TEST(BoardFixtures, KonamiVrcWirings) {
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"vrc_21c", {0x3E, 0x05, 0xE3, 0x61, 0xCB, 0x22, 0x44}},
        {"vrc_22", {0x57, 0x3F, 0x74, 0x22, 0x33, 0x2E}},
        {"vrc_23", {0x61, 0x91}},
        {"vrc_23b", {0x1E, 0x33, 0x22, 0xD0}},
        {"vrc_23e", {0x61, 0xCB, 0xE1}},
        {"vrc_75", {0x35, 0x04, 0xE8, 0x5C, 0xE8, 0x9C, 0x22}},
    };
    ExpectStepResults(cases);
}

TEST(BoardFixtures, TaitoBoards) {
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"taito_33", {0x5E, 0x06, 0x22, 0x33, 0xCB, 0x05, 0x33}},
        {"taito_48", {0x33, 0x22, 0x5E}},
    };
    ExpectStepResults(cases);
    const std::vector<uint8_t> r = Results("board_taito48");
    ASSERT_EQ(r.size(), 15u);
    EXPECT_EQ(r[0], 30) << "reload value 7 written as $F8: one interrupt every 8 lines";
}

TEST(BoardFixtures, IremBoards) {
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"irem_32", {0x3E, 0x04, 0xE3, 0x22, 0x05, 0x33}},
    };
    ExpectStepResults(cases);
    const std::vector<uint8_t> r = Results("board_irem65");
    ASSERT_EQ(r.size(), 15u);
    EXPECT_EQ(r[0], 9) << "reload value 22: interrupt in the 22nd cycle";
    EXPECT_EQ(r[1], 0) << "the counter stops at zero";
    const std::vector<uint8_t> banks = {0x12, 0x02, 0x3D, 0x12, 0x5A};
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 2, r.begin() + 7), banks);
}

TEST(BoardFixtures, NamcoBoards) {
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"namco_206", {0x5E, 0x09, 0xAE, 0xCB, 0x66, 0x33}},
        {"namco_76", {0xAE, 0x10, 0x2D, 0xAE}},
        {"namco_88", {0x3A, 0x5D, 0x22}},
        {"namco_154", {0x5D, 0x77, 0x44}},
        {"namco_95", {0x22, 0x44, 0xA0}},
        {"namco_210", {0x22, 0x54, 0x57, 0x06, 0x33, 0x22, 0x44}},
        {"namco_210_175", {0x5E, 0x00, 0x33}},
    };
    ExpectStepResults(cases);
}

// The chip boards' step fixtures (chip_*.s, steps in discrete.inc).
TEST(BoardFixtures, ChipBoards) {
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"chip_80", {0x59, 0x03, 0xAE, 0xCB, 0x44, 0x33, 0x22, 0x00, 0x5A, 0x00}},
        {"chip_82", {0x59, 0x03, 0xCB, 0x44, 0xCB, 0x44, 0x22, 0x33, 0x11, 0x22, 0x33, 0x00, 0x11, 0x00}},
        {"chip_67", {0xAE, 0xCB, 0x61, 0x22, 0x44, 0x33, 8, 1, 0xFF, 6}},
        {"chip_68", {0xAE, 0xCB, 0x61, 0x00, 0x5A, 0xAE, 0x57, 0x05, 0x57, 0x57, 0x05, 0x05, 0x05, 0x33}},
        {"chip_18", {0x59, 0x03, 0xCB, 0x44, 0x22, 0x33, 0x00, 0x00, 0x5A, 8, 0xFF, 8, 5, 6}},
        {"chip_16", {0xAE, 0x6E, 0xCB, 0x44, 0x22, 0x44, 0x33, 8, 6, 8}},
        {"chip_24", {0x69, 0xCB, 0x61, 0x22, 0x44, 0x33, 0x5A, 0x00, 8, 7, 0xFF}},
        {"chip_26", {0x69, 0xCB, 0x61, 0x22, 8, 0xFF}},
        {"chip_85", {0x53, 0x09, 0x0A, 0xCB, 0x61, 0x22, 0x44, 0x5A, 0x00, 0x53, 8, 7}},
        {"chip_19", {0x53, 0x09, 0xCB, 0x33, 0x22, 0x61, 0xFD, 0x44, 0x5C, 0x5A, 0x5A, 0x34, 8, 7}},
    };
    ExpectStepResults(cases);
}

std::string Hash(const std::string& args) {
    std::string out;
    EXPECT_EQ(RunQuillmoth("--hash " + args, &out), 0) << out;
    return out;
}

// Saved at frame 20 and resumed in a new process, a run ends on the same
// picture as the run that went through; a fresh start does not.
TEST(SaveStates, ResumeInANewProcessEndsOnTheSamePicture) {
    for (const char* name : {"board_mmc3", "board_rambo", "board_mmc5", "board_mmc2", "board_mmc4", "board_vrc4",
                             "board_fme7", "sprites_scene", "discrete_13", "discrete_28", "discrete_30",
                             "discrete_34_nina", "discrete_78", "discrete_185", "discrete_152", "namco_206",
                             "namco_210", "discrete_118", "discrete_119", "board_vrc23", "vrc_22", "chip_80",
                             "chip_82", "board_taito48", "board_irem65", "chip_67",
                             "chip_68", "chip_18", "chip_16", "chip_24", "chip_19", "chip_85"}) {
        SCOPED_TRACE(name);
        const std::string rom = Fixture(name), state = Temp(std::string(name) + ".quilsav");
        std::remove(state.c_str());
        const std::string through = Hash("--frames 45 --save-at 20 " + state + " " + rom);
        const std::vector<uint8_t> file = ReadAll(state);
        ASSERT_GE(file.size(), 2u);
        EXPECT_EQ(file[0], 0x78);
        EXPECT_EQ(file[1], 0x9C);
        const std::string resumed = Hash("--frames 25 --load " + state + " " + rom);
        EXPECT_EQ(resumed, through);
        EXPECT_NE(Hash("--frames 25 " + rom), through) << "the picture must depend on the saved state";
    }
}

// One save state per board family, written at frame 20 by an earlier build
// and kept in the source tree: loading it and running on ends on the picture
// of a straight run, so the record's layout holds across versions. (A
// changed fixture program needs its state written again.)
TEST(SaveStates, CommittedStatesFromAnEarlierBuildResume) {
    for (const char* name : {"board_mmc3", "board_rambo", "board_mmc5", "board_mmc2", "board_mmc4", "board_vrc4",
                             "board_fme7", "sprites_scene", "discrete_28", "discrete_30", "namco_206", "board_vrc23",
                             "chip_80", "chip_67", "chip_18", "chip_16", "discrete_1", "discrete_118",
                             "board_taito48", "board_irem65", "board_vrc3", "chip_24", "chip_19", "chip_85"}) {
        SCOPED_TRACE(name);
        const std::string rom = Fixture(name);
        const std::string state = std::string(QUILLMOTH_STATES) + "/" + name + ".quilsav";
        ASSERT_FALSE(ReadAll(state).empty()) << state;
        EXPECT_EQ(Hash("--frames 25 --load " + state + " " + rom), Hash("--frames 45 " + rom));
    }
}

TEST(SaveStates, DamagedFilesAreRefusedWithExitFour) {
    const std::string rom = Fixture("board_mmc5"), good = Temp("good.quilsav");
    std::string out;
    ASSERT_EQ(RunQuillmoth("--frames 3 --save-at 3 " + good + " " + rom, &out), 0) << out;
    const std::vector<uint8_t> file = ReadAll(good);
    std::vector<uint8_t> record(1 << 20);
    uLongf size = record.size();
    ASSERT_EQ(uncompress(record.data(), &size, file.data(), file.size()), Z_OK);
    ASSERT_GT(size, sizeof(CPU::SaveData)) << "the machine record and its extension";
    record.resize(sizeof(CPU::SaveData));  // the cases below damage the record of an earlier build's file

    auto pack = [](const std::vector<uint8_t>& raw) {
        std::vector<uint8_t> packed(compressBound(raw.size()));
        uLongf n = packed.size();
        compress(packed.data(), &n, raw.data(), raw.size());
        packed.resize(n);
        return packed;
    };
    std::mt19937 rng(77);
    std::vector<uint8_t> random(3000);
    for (uint8_t& b : random) b = uint8_t(rng());
    std::vector<uint8_t> truncated(file.begin(), file.begin() + long(file.size() / 2));
    std::vector<uint8_t> longer = record;
    longer.push_back(0);
    std::vector<uint8_t> trailing = file;
    trailing.push_back(0x00);
    std::vector<uint8_t> badPage = record;
    badPage[2084 + 16] = 9;  // board 5's PRG RAM page
    std::vector<uint8_t> badLine = record;
    badLine[22676 + 2568] = 0x7F;  // PPU line

    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"random", random},
        {"truncated", truncated},
        {"trailing", trailing},
        {"oversized", pack(longer)},
        {"short_record", pack(std::vector<uint8_t>(record.begin(), record.end() - 1))},
        {"board_offset", pack(badPage)},
        {"ppu_line", pack(badLine)},
    };
    for (const auto& [label, bytes] : cases) {
        const std::string path = Temp(std::string("bad_") + label);
        WriteAll(path, bytes);
        EXPECT_EQ(RunQuillmoth("--frames 2 --load " + path + " " + rom, &out), 4) << label << "\n" << out;
        EXPECT_NE(out.find("cannot load the save state"), std::string::npos) << label << "\n" << out;
    }
    EXPECT_EQ(RunQuillmoth("--frames 2 --load " + Quote(Temp("no such folder/x.quilsav")) + " " + rom, &out), 4);
    EXPECT_EQ(RunQuillmoth("--frames 2 --load " + good + " " + rom, &out), 0) << out;
}

// A state made in one fixture and loaded into another: exit 4, the reason
// on standard error; the state still resumes its own game.
TEST(SaveStates, AnotherGamesStateIsRefusedWithExitFour) {
    const std::pair<const char*, const char*> pairs[] = {
        {"board_mmc5", "board_mmc3"},       // boards 5 and 4
        {"sprites_scene", "board_mmc1"},    // boards 0 and 1
        {"discrete_1", "board_mmc1"},       // board 1 both, other ROM
        {"board_vrc23", "vrc_23"},          // board 23 both, other ROM
    };
    for (const auto& [from, into] : pairs) {
        SCOPED_TRACE(std::string(from) + " into " + into);
        const std::string state = Temp(std::string("cross_") + from + ".quilsav");
        std::string out;
        ASSERT_EQ(RunQuillmoth("--frames 5 --save-at 5 " + state + " " + Fixture(from), &out), 0) << out;
        const RunResult r = RunRunner("--frames 2 --load " + state + " " + Fixture(into), Quote(Temp("cross.err")));
        EXPECT_EQ(r.exitCode, 4) << r.output;
        const std::vector<uint8_t> err = ReadAll(Temp("cross.err"));
        EXPECT_NE(std::string(err.begin(), err.end()).find("this state belongs to another game"), std::string::npos)
            << std::string(err.begin(), err.end());
        EXPECT_EQ(RunQuillmoth("--frames 2 --load " + state + " " + Fixture(from), &out), 0) << out;
    }
}

TEST(SaveStates, AFailedWriteKeepsTheOldFile) {
    const std::string rom = Fixture("board_mmc3"), state = Temp("kept.quilsav");
    std::string out;
    ASSERT_EQ(RunQuillmoth("--frames 5 --save-at 5 " + state + " " + rom, &out), 0) << out;
    const std::vector<uint8_t> before = ReadAll(state);
    // A folder where the temporary file would go makes the write fail.
    const std::string blocker = state + ".tmp";
    ASSERT_EQ(system(("mkdir -p '" + blocker + "'").c_str()), 0);
    EXPECT_NE(RunQuillmoth("--frames 9 --save-at 9 " + state + " " + rom, &out), 0);
    EXPECT_EQ(ReadAll(state), before);
    ASSERT_EQ(system(("rmdir '" + blocker + "'").c_str()), 0);
    EXPECT_EQ(RunQuillmoth("--frames 9 --save-at 9 " + state + " " + rom, &out), 0) << out;
    EXPECT_NE(ReadAll(state), before);
}

}  // namespace
