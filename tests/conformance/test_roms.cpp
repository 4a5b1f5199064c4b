// The public test programs, run through the headless runner. Expected passes
// must pass; the failures that follow from how this console is modelled are
// pinned to the code they give, so any change in them is noticed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string TestRoms() {
    for (const char* candidate : {static_cast<const char*>(std::getenv("QUILLMOTH_TESTROMS")), QUILLMOTH_DEFAULT_TESTROMS, "/work/shared/testroms"}) {
        struct stat st;
        if (candidate && stat(candidate, &st) == 0 && S_ISDIR(st.st_mode)) return candidate;
    }
    return {};
}

struct Result {
    int exitCode;
    std::string output;
};

Result RunRunner(const std::string& args) {
    std::string command = std::string(QUILLMOTH_RUNNER) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Result r{-1, {}};
    if (!pipe) return r;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, got);
    int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

class TestRomSuite : public ::testing::Test {
protected:
    void SetUp() override {
        roms = TestRoms();
        if (roms.empty()) GTEST_SKIP() << "test programs not found (set QUILLMOTH_TESTROMS)";
    }
    std::string Rom(const std::string& name) const { return Quote(roms + "/" + name); }
    // Result byte left in zero page by the older programs.
    int ZeroPageResult(const std::string& name, int address) {
        const std::string ram = ::testing::TempDir() + "quillmoth_ram.bin";
        Result r = RunRunner("--frames 900 --ram " + Quote(ram) + " " + Rom(name));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<uint8_t> bytes = ReadBytes(ram);
        return bytes.size() == 2048 ? bytes[address] : -1;
    }
    std::string roms;
};

}  // namespace

namespace {

// The fields compared of a trace line: PC, instruction bytes, A X Y P SP, cycles.
struct TraceLine {
    std::string pc, bytes, registers;
    long cycles = -1;
};

bool ParseTraceLine(const std::string& line, TraceLine& out) {
    if (line.size() < 16) return false;
    out.pc = line.substr(0, 4);
    out.bytes = line.substr(6, 8);
    out.bytes.erase(out.bytes.find_last_not_of(' ') + 1);
    const size_t a = line.find("A:"), cyc = line.find("CYC:");
    if (a == std::string::npos || cyc == std::string::npos) return false;
    out.registers = line.substr(a, 25);  // "A:xx X:xx Y:xx P:xx SP:xx"
    out.cycles = std::stol(line.substr(cyc + 4));
    return true;
}

}  // namespace

TEST_F(TestRomSuite, NestestMatchesTheLogLineForLine) {
    const std::string trace = ::testing::TempDir() + "quillmoth_nestest.log";
    Result r = RunRunner("--pc C000 --frames 30 --trace " + Quote(trace) + " " + Rom("nestest/nestest.nes"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream expected(roms + "/nestest/nestest.log"), got(trace);
    std::string a, b;
    long refStart = -1, ourStart = -1;
    int lines = 0;
    while (std::getline(expected, a)) {
        ASSERT_TRUE(std::getline(got, b)) << "trace ended before line " << lines + 1;
        TraceLine ref, ours;
        ASSERT_TRUE(ParseTraceLine(a, ref)) << a;
        ASSERT_TRUE(ParseTraceLine(b, ours)) << b;
        if (refStart < 0) refStart = ref.cycles, ourStart = ours.cycles;
        lines++;
        const std::string where = "line " + std::to_string(lines) + "\n" + a + "\n" + b;
        ASSERT_EQ(ref.pc, ours.pc) << where;
        ASSERT_EQ(ref.bytes, ours.bytes) << where;
        ASSERT_EQ(ref.registers, ours.registers) << where;
        ASSERT_EQ(ref.cycles - refStart, ours.cycles - ourStart) << where;
    }
    EXPECT_EQ(lines, 8991);
}

TEST_F(TestRomSuite, ResultAtSixThousand) {
    struct Case {
        const char* rom;
        int exitCode;
        const char* text;  // must appear in what the program printed
    } cases[] = {
        {"instr_test-v5/official_only.nes", 0, "All 16 tests passed"},
        // Only LXA ($AB) fails: its result depends on the chip, and it is a NOP here.
        {"instr_test-v5/all_instrs.nes", 1, "AB ATX #n\n\n03-immediate"},
        {"instr_misc/instr_misc.nes", 1, "03-dummy_reads"},   // no dummy reads
        // BRK costs 8 cycles here. The list goes on with the abs,X NOPs and the
        // indexed unofficial read-modify-writes, whose costs are the design's.
        {"instr_timing/instr_timing.nes", 1, "00 was 8, should be 7"},
    };
    for (const Case& c : cases) {
        Result r = RunRunner("--test " + Rom(c.rom));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.rom << "\n" << r.output;
        EXPECT_NE(r.output.find(c.text), std::string::npos) << c.rom << "\n" << r.output;
    }
}

TEST_F(TestRomSuite, ResultOnScreen) {
    const char* singles[] = {"01-basics", "02-implied", "03-immediate", "04-zero_page", "05-zp_xy", "06-absolute",
                             "07-abs_xy", "08-ind_x",   "09-ind_y",     "10-branches",  "11-stack", "12-jmp_jsr",
                             "13-rts",    "14-rti",     "15-brk",       "16-special"};
    for (std::string name : singles) {
        // What depends on the chip: LXA ($AB, a NOP here) in 03; SHY and SHX ($9C, $9E, which store nothing) in 07.
        const bool fails = name == "03-immediate" || name == "07-abs_xy";
        Result r = RunRunner("--frames 1200 --screen-text " + Rom("instr_test-v5/rom_singles/" + name + ".nes"));
        EXPECT_NE(r.output.find(fails ? "Failed" : "Passed"), std::string::npos) << name << "\n" << r.output;
    }
    // BRK costs 8 cycles here, one more than the 6502's 7.
    Result r = RunRunner("--frames 600 --screen-text " + Rom("cpu_timing_test6/cpu_timing_test.nes"));
    EXPECT_NE(r.output.find("FAIL OP :$00"), std::string::npos) << r.output;
}

TEST_F(TestRomSuite, ResultInZeroPage) {
    struct Case {
        const char* rom;
        int address;
        int result;  // 1 passed, otherwise the failing check
    } cases[] = {
        {"branch_timing_tests/1.Branch_Basics.nes", 0xF8, 1},
        {"branch_timing_tests/2.Backward_Branch.nes", 0xF8, 1},
        {"branch_timing_tests/3.Forward_Branch.nes", 0xF8, 1},
        {"blargg_ppu_tests_2005.09.15b/palette_ram.nes", 0xF0, 1},
        {"blargg_ppu_tests_2005.09.15b/sprite_ram.nes", 0xF0, 1},
        {"blargg_ppu_tests_2005.09.15b/power_up_palette.nes", 0xF0, 2},  // palette RAM starts at zero
        {"blargg_ppu_tests_2005.09.15b/vbl_clear_time.nes", 0xF0, 2},    // whole-instruction timing
        // A palette read leaves the palette byte in the read buffer, not the nametable byte below it.
        {"blargg_ppu_tests_2005.09.15b/vram_access.nes", 0xF0, 6},
        {"sprite_hit_tests_2005.10.05/01.basics.nes", 0xF8, 1},
        {"sprite_hit_tests_2005.10.05/02.alignment.nes", 0xF8, 1},
        {"sprite_hit_tests_2005.10.05/03.corners.nes", 0xF8, 1},
        {"sprite_hit_tests_2005.10.05/04.flip.nes", 0xF8, 1},
        {"sprite_hit_tests_2005.10.05/05.left_clip.nes", 0xF8, 1},
        {"sprite_hit_tests_2005.10.05/06.right_edge.nes", 0xF8, 1},
        {"sprite_hit_tests_2005.10.05/07.screen_bottom.nes", 0xF8, 1},
        {"sprite_hit_tests_2005.10.05/08.double_height.nes", 0xF8, 1},
        {"sprite_hit_tests_2005.10.05/09.timing_basics.nes", 0xF8, 1},
        {"sprite_hit_tests_2005.10.05/10.timing_order.nes", 0xF8, 1},
        {"sprite_hit_tests_2005.10.05/11.edge_timing.nes", 0xF8, 1},
        {"vbl_nmi_timing/1.frame_basics.nes", 0xF8, 1},
        {"vbl_nmi_timing/2.vbl_timing.nes", 0xF8, 8},       // a read just before the flag does not suppress it
        {"vbl_nmi_timing/3.even_odd_frames.nes", 0xF8, 3},  // its clock sync needs that suppression
        {"vbl_nmi_timing/4.vbl_clear_timing.nes", 0xF8, 1},
        {"vbl_nmi_timing/5.nmi_suppression.nes", 0xF8, 3},  // no NMI suppression
        {"vbl_nmi_timing/6.nmi_disable.nes", 0xF8, 2},
        {"vbl_nmi_timing/7.nmi_timing.nes", 0xF8, 3},
        // The overflow flag is set only by a line's sixteenth sprite.
        {"sprite_overflow_tests/1.Basics.nes", 0xF8, 2},
        {"sprite_overflow_tests/2.Details.nes", 0xF8, 2},
        {"sprite_overflow_tests/3.Timing.nes", 0xF8, 3},
        {"sprite_overflow_tests/4.Obscure.nes", 0xF8, 2},
        {"sprite_overflow_tests/5.Emulator.nes", 0xF8, 2},
        {"blargg_apu_2005.07.30/01.len_ctr.nes", 0xF0, 1},
        {"blargg_apu_2005.07.30/02.len_table.nes", 0xF0, 1},
        {"blargg_apu_2005.07.30/03.irq_flag.nes", 0xF0, 1},
        {"blargg_apu_2005.07.30/04.clock_jitter.nes", 0xF0, 1},
        {"blargg_apu_2005.07.30/05.len_timing_mode0.nes", 0xF0, 1},
        {"blargg_apu_2005.07.30/06.len_timing_mode1.nes", 0xF0, 1},
        {"blargg_apu_2005.07.30/07.irq_flag_timing.nes", 0xF0, 1},
        {"blargg_apu_2005.07.30/08.irq_timing.nes", 0xF0, 4},  // the sound unit raises no CPU interrupt
        {"blargg_apu_2005.07.30/09.reset_timing.nes", 0xF0, 1},
        {"blargg_apu_2005.07.30/10.len_halt_timing.nes", 0xF0, 1},
        {"blargg_apu_2005.07.30/11.len_reload_timing.nes", 0xF0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ZeroPageResult(c.rom, c.address), c.result) << c.rom;
}
