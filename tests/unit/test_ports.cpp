// What the controller ports read with the Zapper, the Four Score and the
// Famicom's expansion-port controllers plugged in.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/machine/joypad.h"
#include "core/ppu/ppu.h"
#include "unit/helpers.h"

namespace {

class Ports : public ::testing::Test {
protected:
    void SetUp() override { testing_rom::StartFromKnownMachine(); }
    void TearDown() override { testing_rom::StartFromKnownMachine(); }
};

// n reads of a port after the strobe's falling edge, bit 0 of each (bit 1
// too when `bit` is 1).
std::vector<int> Reads(int port, int n, int bit = 0) {
    Joypad::ToggleStrobe(true);
    Joypad::ToggleStrobe(false);
    std::vector<int> bits;
    for (int i = 0; i < n; i++) bits.push_back(Joypad::GetInput(port) >> bit & 1);
    return bits;
}

std::vector<int> BitsOf(uint32_t value, int n) {
    std::vector<int> bits;
    for (int i = 0; i < n; i++) bits.push_back(int(value >> i & 1));
    return bits;
}

// Each port reads its player, then the player two higher, then the
// adapter's signature, then 1s; without the adapter, 1s after eight.
TEST_F(Ports, TheFourScoreSendsFourPlayersAndItsSignature) {
    Joypad::input[0] = 0x81, Joypad::input[1] = 0x42, Joypad::input[2] = 0x24, Joypad::input[3] = 0x18;
    Joypad::players = Joypad::Players::FOUR_SCORE;
    EXPECT_EQ(Reads(0, 26), BitsOf(0x81 | 0x24 << 8 | 0x08 << 16 | 0x3u << 24, 26));
    EXPECT_EQ(Reads(1, 26), BitsOf(0x42 | 0x18 << 8 | 0x04 << 16 | 0x3u << 24, 26));
    Joypad::players = Joypad::Players::TWO;
    EXPECT_EQ(Reads(0, 10), BitsOf(0x81 | 0x3u << 8, 10));
}

// The Famicom's expansion port: players 3 and 4 on bit 1, beside 1 and 2.
TEST_F(Ports, FamicomExpansionControllersReadOnBitOne) {
    Joypad::input[0] = 0x81, Joypad::input[1] = 0x42, Joypad::input[2] = 0x24, Joypad::input[3] = 0x18;
    Joypad::players = Joypad::Players::FAMICOM_FOUR;
    EXPECT_EQ(Reads(0, 9, 1), BitsOf(0x24 | 0x100, 9));
    EXPECT_EQ(Reads(1, 9, 1), BitsOf(0x18 | 0x100, 9));
    EXPECT_EQ(Reads(0, 9, 0), BitsOf(0x81 | 0x100, 9));
}

// The Zapper in port 2: bit 4 the trigger, bit 3 clear while it sees
// light. It sees a bright spot once the beam has drawn it, for the glow's
// lines, and nothing dark, off the picture or before the beam gets there.
TEST_F(Ports, TheZapperSeesWhatTheBeamHasJustDrawn) {
    Joypad::port2 = Joypad::Port2::ZAPPER;
    std::fill(std::begin(PPU::pixelBuffer), std::end(PPU::pixelBuffer), 0xFF000000u);
    PPU::pixelBuffer[100 * 256 + 128] = 0xFFFEFEFEu;  // one white pixel at (128, 100)
    PPU::pixelBuffer[150 * 256 + 40] = 0xFF3C3C3Cu;   // a dark grey one at (40, 150)
    struct Case {
        int x, y;             // the aim
        int line, dot;        // where the beam is
        bool light;
        const char* what;
    };
    const Case cases[] = {
        {128, 100, 110, 10, true, "ten lines after the beam drew it"},
        {129, 101, 101, 200, true, "a neighbour of the white pixel"},
        {128, 100, 100, 140, true, "just past it on its own line"},
        {128, 100, 100, 120, false, "the beam not there yet on its line"},
        {128, 100, 90, 0, false, "lines before it"},
        {128, 100, 100 + Joypad::kZapperGlowLines + 1, 0, false, "the glow gone"},
        {40, 150, 155, 0, false, "a dark colour"},
        {10, 10, 20, 0, false, "aimed at black"},
        {-1, -1, 110, 0, false, "aimed off the picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Joypad::zapper = {c.x, c.y, false};
        PPU::scanline = c.line;
        PPU::ppuCycle = c.dot;
        EXPECT_EQ(Joypad::ZapperSeesLight(), c.light);
        EXPECT_EQ(Joypad::GetInput(1) & 0x18, c.light ? 0x00 : 0x08);
    }
    Joypad::zapper.trigger = true;
    EXPECT_EQ(Joypad::GetInput(1) & 0x10, 0x10);
    // Reads do not shift it: the trigger holds on every read.
    EXPECT_EQ(Joypad::GetInput(1) & 0x10, 0x10);
    // Port 1 is still the controller.
    Joypad::input[0] = 0x01;
    EXPECT_EQ(Reads(0, 2), (std::vector<int>{1, 0}));
}

}  // namespace
