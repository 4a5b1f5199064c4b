// The debugger's Hardware Report tab: the current game from power-on for the
// frames chosen, the report's text shown; a planted hazard is listed, a clean
// program reports nothing, and the game goes on afterwards.
#include <gtest/gtest.h>

#include <fstream>

#include "core/cpu/cpu.h"
#include "core/debug/hardware_report.h"
#include "shell/debugger_window.h"
#include "shell/report_window.h"
#include "shell_window.h"

using namespace shell_window;

namespace {

// Board 0, 16 KB of program: `program` at $C000, every vector there.
std::string WriteRom(const char* name, std::vector<uint8_t> program) {
    std::vector<uint8_t> rom(16 + 16384 + 8192, 0);
    const uint8_t header[] = {'N', 'E', 'S', 0x1A, 1, 1, 0x00, 0x00};
    std::copy(std::begin(header), std::end(header), rom.begin());
    std::copy(program.begin(), program.end(), rom.begin() + 16);
    for (int v = 0x3FFA; v < 0x4000; v += 2) rom[size_t(16 + v + 1)] = 0xC0;
    const std::string path = (scratch / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
    return path;
}

class ShellReport : public ::testing::Test {
protected:
    void SetUp() override { StartFresh(); }
    void TearDown() override {
        Shell::DebuggerWindow::SetOpen(false);
        Emulator::Eject();
        Passes(2);
    }
    static void Start(const std::string& path) {
        PushDrop(path);
        Pass();
        ASSERT_TRUE(Emulator::IsLoaded());
        Passes(5);
    }
};

TEST_F(ShellReport, RunsTheGameFromPowerOnAndShowsWhatAConsoleMayNotDo) {
    Shell::HardwareReportTab::Run(30);
    EXPECT_NE(Shell::HardwareReportTab::Text().find("No game"), std::string::npos);

    // LDA $0300 / STA $10 / INC $11 / JMP $C000: RAM read before any write.
    Start(WriteRom("unwritten.nes", {0xAD, 0x00, 0x03, 0x85, 0x10, 0xE6, 0x11, 0x4C, 0x00, 0xC0}));
    Shell::DebuggerWindow::SetOpen(true);
    Passes(2);  // the tab is drawn with the others
    Shell::HardwareReportTab::Run(30);
    const std::string found = Shell::HardwareReportTab::Text();
    EXPECT_NE(found.find(HardwareReport::KindTitle(HardwareReport::Kind::UNWRITTEN_READ)), std::string::npos)
        << found;
    EXPECT_NE(found.find("$0300"), std::string::npos) << found;
    Passes(3);
    EXPECT_TRUE(Emulator::IsLoaded()) << "the game goes on";
    EXPECT_GT(CPU::ram[0x11], 0) << "and runs";

    // LDA #1 / STA $10 / JMP $C004 (itself): nothing a console would mind.
    Start(WriteRom("clean.nes", {0xA9, 0x01, 0x85, 0x10, 0x4C, 0x04, 0xC0}));
    Shell::HardwareReportTab::Run(30);
    const std::string clean = Shell::HardwareReportTab::Text();
    for (int k = 0; k < HardwareReport::kKinds; ++k)
        EXPECT_EQ(clean.find(HardwareReport::KindTitle(HardwareReport::Kind(k))), std::string::npos) << clean;
}

}  // namespace
