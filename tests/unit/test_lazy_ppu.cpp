// The frame loop runs the PPU lazily. Whatever a program does, the machine
// must end every frame exactly as if three dots had run before each CPU cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "core/apu.h"
#include "core/joypad.h"
#include "unit/helpers.h"

namespace {

// The frame loop written out the plain way: every dot in its place.
void EagerFrame() {
    CPU::timingCycle += CPU::kFrameCycles;
    while (CPU::timingCycle > 0) testing_rom::Cycles(1);
    APU::RunFrame(CPU::elapsed());
}

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(QUILLMOTH_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Boot(const std::vector<uint8_t>& image) {
    std::string reason;
    ASSERT_TRUE(Cartridge::LoadImage(image, "fixture.nes", reason)) << reason;
    // Power-on leaves palette RAM, scroll and sprite slots as they were: start both runs alike.
    PPU::SaveData blank;
    std::memset(&blank, 0, sizeof blank);
    blank.mirrorMode = PPU::mirrorMode;
    PPU::LoadSaveData(blank);
    Joypad::strobe = false;
    Joypad::joypad_bits[0] = Joypad::joypad_bits[1] = 0;
    Console::PowerOn();
}

}  // namespace

TEST(LazyPpu, EveryBoardFamilyEndsEachFrameAsTheEagerLoopDoes) {
    const char* fixtures[] = {"sprites_scene.nes", "board_mmc3.nes", "board_rambo.nes", "board_mmc5.nes",
                              "board_mmc2.nes",    "board_mmc4.nes", "board_vrc4.nes",  "board_fme7.nes"};
    for (const char* name : fixtures) {
        const std::vector<uint8_t> image = ReadFixture(name);
        ASSERT_FALSE(image.empty()) << name;
        const int frames = 40;
        std::vector<CPU::SaveData> lazy(frames);
        std::vector<std::vector<uint32_t>> pictures(frames);
        Boot(image);
        for (int f = 0; f < frames; f++) {
            Joypad::input[0] = uint8_t(f * 37);  // some buttons, so programs that read them move
            CPU::RunFrame();
            lazy[f] = CPU::GrabSaveData();
            pictures[f].assign(PPU::pixelBuffer, PPU::pixelBuffer + 256 * 240);
        }
        Boot(image);
        for (int f = 0; f < frames; f++) {
            Joypad::input[0] = uint8_t(f * 37);
            EagerFrame();
            CPU::SaveData eager = CPU::GrabSaveData();
            const uint8_t* a = reinterpret_cast<const uint8_t*>(&eager);
            const uint8_t* b = reinterpret_cast<const uint8_t*>(&lazy[f]);
            for (size_t i = 0; i < sizeof eager; i++)
                ASSERT_EQ(a[i], b[i]) << name << " differs after frame " << f + 1 << " at record offset " << i;
            ASSERT_EQ(std::memcmp(PPU::pixelBuffer, pictures[f].data(), sizeof PPU::pixelBuffer), 0)
                << name << " picture differs after frame " << f + 1;
        }
    }
    Joypad::input[0] = 0;
}
