// The frame driver, the controller ports and the machine snapshot.
#include <gtest/gtest.h>

#include <cstring>

#include "core/machine/joypad.h"
#include "core/machine/savestate.h"
#include "unit/helpers.h"

using namespace testing_rom;

namespace {
std::string lastMessage;
void Capture(const char* text) { lastMessage = text; }
}  // namespace

TEST(FrameDriver, BudgetAndSpeed) {
    Rom rom;
    rom.Code(0x8000, {0x4C, 0x00, 0x80});  // JMP $8000 forever
    struct Case {
        double speed;
        int minCycles, maxCycles;
    } cases[] = {{1.0, 29779, 29782}, {2.0, 59558, 59564}, {0.5, 14888, 14893}};
    for (const Case& c : cases) {
        PowerOn(rom);
        CPU::AdjustSpeed(c.speed);
        int before = CPU::cpuCycle;
        CPU::RunFrame();
        EXPECT_GE(CPU::cpuCycle - before, c.minCycles) << c.speed;
        EXPECT_LE(CPU::cpuCycle - before, c.maxCycles) << c.speed;
        // What is left lies between 0 and minus the last instruction's cost.
        EXPECT_LE(CPU::timingCycle, 0.0);
        EXPECT_GT(CPU::timingCycle, -3.0 / c.speed - 1e-9);
        EXPECT_GE(CPU::elapsed(), 29781);
    }
    CPU::AdjustSpeed(1.0);
}

TEST(FrameDriver, SpeedMessages) {
    Host::showMessage = Capture;
    struct Case {
        double speed;
        const char* text;
    } cases[] = {{0.25, "SPEED: x0.25"}, {0.5, "SPEED: x0.50"}, {1.0, "SPEED: x1.00"},
                 {1.5, "SPEED: x1.50"},  {2.0, "SPEED: x2.00"}};
    for (const Case& c : cases) {
        CPU::AdjustSpeed(c.speed);
        EXPECT_EQ(lastMessage, c.text);
    }
    CPU::AdjustSpeed(1.0);
    Host::showMessage = nullptr;
}

TEST(Joypad, StrobeAndShift) {
    Joypad::strobe = false;
    Joypad::input[0] = Joypad::BUTTON_A | Joypad::BUTTON_RIGHT;
    Joypad::input[1] = 0;
    Joypad::ToggleStrobe(true);
    EXPECT_EQ(Joypad::GetInput(0), 0x41);  // strobe held: A without shifting
    EXPECT_EQ(Joypad::GetInput(0), 0x41);
    EXPECT_EQ(Joypad::GetInput(1), 0x40);
    Joypad::ToggleStrobe(false);
    const uint8_t expected[] = {0x41, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x41, 0x41, 0x41};
    for (uint8_t e : expected) EXPECT_EQ(Joypad::GetInput(0), e);
    Joypad::input[0] = 0;
    Joypad::ToggleStrobe(false);  // a second 0 loads nothing
    EXPECT_EQ(Joypad::GetInput(0), 0x41);
}

TEST(Snapshot, GrabLoadIsIdentityAndResumesWaits) {
    Rom rom;
    rom.Code(0x8000, {0xEE, 0x00, 0x02, 0x4C, 0x00, 0x80});  // INC $0200; JMP $8000
    PowerOn(rom);
    PPU::mask = 0x1E;
    CPU::RunFrame();
    Cycles(3);  // stop in the middle of an instruction's wait cycles
    CPU::SaveData a = CPU::GrabSaveData();
    const int32_t wait = CPU::waitCycles;
    CPU::RunFrame();
    CPU::LoadSaveData(a);
    EXPECT_EQ(CPU::waitCycles, wait);
    CPU::SaveData b = CPU::GrabSaveData();
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);

    // Both runs from the same record end identically.
    CPU::RunFrame();
    CPU::SaveData first = CPU::GrabSaveData();
    CPU::LoadSaveData(a);
    CPU::RunFrame();
    CPU::SaveData second = CPU::GrabSaveData();
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
}
