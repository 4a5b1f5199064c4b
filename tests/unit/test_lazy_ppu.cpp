// The frame loop runs the PPU lazily and skips what a board declares it does
// not need. Whatever a program does, the machine must end every frame exactly
// as if three dots had run before each CPU cycle and every board hook and
// read had gone through the board.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/apu.h"
#include "core/joypad.h"
#include "unit/random_program.h"

namespace {

// The frame loop written out the plain way: every dot in its place.
void DotByDotFrame() {
    CPU::timingCycle += CPU::kFrameCycles;
    while (CPU::timingCycle > 0) testing_rom::Cycles(1);
    APU::RunFrame(CPU::elapsed());
}

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(QUILLMOTH_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the whole machine from the same state for both runs.
void PowerOnFromBlank() {
    // Power-on leaves palette RAM, scroll and sprite slots as they were: start both runs alike.
    PPU::SaveData blank;
    std::memset(&blank, 0, sizeof blank);
    blank.mirrorMode = PPU::mirrorMode;
    PPU::LoadSaveData(blank);
    Joypad::strobe = false;
    Joypad::joypad_bits[0] = Joypad::joypad_bits[1] = 0;
    Console::PowerOn();
}

std::function<void()> Inserting(const std::vector<uint8_t>& image) {
    return [image] {
        std::string reason;
        if (!Cartridge::LoadImage(image, "fixture.nes", reason)) FAIL() << reason;
    };
}

// Runs `frames` frames lazily with the board's declared needs, then dot by
// dot with every hook called, and says where the two first part: empty when
// every frame ends with the same whole snapshot and picture.
std::string FirstDifference(const std::function<void()>& insert, int frames) {
    std::vector<CPU::SaveData> lazy{size_t(frames)};
    std::vector<std::vector<uint32_t>> pictures{size_t(frames)};
    insert();
    PowerOnFromBlank();
    for (int f = 0; f < frames; f++) {
        Joypad::input[0] = uint8_t(f * 37);  // some buttons, so programs that read them move
        CPU::RunFrame();
        lazy[size_t(f)] = CPU::GrabSaveData();
        pictures[size_t(f)].assign(PPU::pixelBuffer, PPU::pixelBuffer + 256 * 240);
    }
    insert();
    Cartridge::GetMapper()->UseEveryHook();
    PowerOnFromBlank();
    std::string difference;
    for (int f = 0; f < frames && difference.empty(); f++) {
        Joypad::input[0] = uint8_t(f * 37);
        DotByDotFrame();
        const CPU::SaveData reference = CPU::GrabSaveData();
        const uint8_t* a = reinterpret_cast<const uint8_t*>(&reference);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&lazy[size_t(f)]);
        for (size_t i = 0; i < sizeof reference; i++) {
            if (a[i] != b[i]) {
                difference = "snapshot differs after frame " + std::to_string(f + 1) + " at record offset " +
                             std::to_string(i);
                break;
            }
        }
        if (difference.empty() && std::memcmp(PPU::pixelBuffer, pictures[size_t(f)].data(), sizeof PPU::pixelBuffer))
            difference = "picture differs after frame " + std::to_string(f + 1);
    }
    Joypad::input[0] = 0;
    return difference;
}

}  // namespace

TEST(LazyPpu, EveryBoardFamilyFixtureEndsEachFrameAsTheDotByDotLoopDoes) {
    const char* fixtures[] = {"sprites_scene.nes", "board_mmc3.nes", "board_rambo.nes", "board_mmc5.nes",
                              "board_mmc2.nes",    "board_mmc4.nes", "board_vrc4.nes",  "board_fme7.nes",
                              "board_vrc23.nes",   "discrete_118.nes", "discrete_30.nes", "discrete_30_flash.nes", "namco_154.nes",
                              "board_taito48.nes", "board_vrc3.nes"};
    for (const char* name : fixtures) {
        const std::vector<uint8_t> image = ReadFixture(name);
        ASSERT_FALSE(image.empty()) << name;
        EXPECT_EQ(FirstDifference(Inserting(image), 40), "") << name;
    }
}

// Random register hammering on every supported board number: what the board
// declares it does not need must make no difference.
TEST(LazyPpu, EverySupportedBoardRunsGarbageAsTheDotByDotLoopDoes) {
    std::mt19937 rng(20261219);
    for (int mapper : Cartridge::SupportedBoards()) {
        for (int round = 0; round < 2; round++) {
            const std::vector<uint8_t> image = testing_rom::RandomProgram(mapper, rng);
            EXPECT_EQ(FirstDifference(Inserting(image), 30), "") << "board " << mapper << ", round " << round;
        }
    }
}

namespace {

// A board that counts CPU cycles in its PRG RAM but declares no cycle hook:
// the mistake the comparison above must catch.
class ForgetfulBoard : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit ForgetfulBoard(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
        MapPRG(32, 0, 0);
        MapCHR(8, 0, 0);
    }
    void SignalCPU() override { prgRam[0]++; }
};

}  // namespace

TEST(LazyPpu, AHookTheBoardDoesNotDeclareShowsAsADifference) {
    const testing_rom::Rom rom;
    const std::string difference = FirstDifference(
        [&] {
            Cartridge::LoadImage(rom.image, "forgetful.nes", *std::make_unique<std::string>());
            Cartridge::mapper = std::make_unique<ForgetfulBoard>(rom.image);
        },
        2);
    EXPECT_NE(difference.find("snapshot differs after frame 1"), std::string::npos) << difference;
}
