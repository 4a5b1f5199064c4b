// The frame loop runs the PPU lazily and skips what a board declares it does
// not need. Whatever a program does, the machine must end every frame exactly
// as if three dots had run before each CPU cycle and every board hook and
// read had gone through the board.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/apu/apu.h"
#include "core/machine/joypad.h"
#include "core/machine/savestate.h"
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

// Board 30 wired self-flashable reads its PRG through the board (the chip
// may answer its ID): garbage that also programs, erases and enters the ID
// mode at power-on must run as dot by dot does.
TEST(LazyPpu, TheSelfFlashingBoard30RunsGarbageAsTheDotByDotLoopDoes) {
    std::mt19937 rng(20261220);
    for (int round = 0; round < 3; round++) {
        std::vector<uint8_t> image = testing_rom::RandomProgram(30, rng);
        image[6] |= 0x02;
        const size_t fixedBank = 16 + size_t(image[4] - 1) * 16384;  // $C000, where the vectors point
        const uint8_t unlock[][3] = {{0x00, 0xC0, 1}, {0x55, 0x95, 0xAA}, {0x00, 0xC0, 0}, {0xAA, 0xAA, 0x55},
                                     {0x00, 0xC0, 1}};
        std::vector<uint8_t> code;
        auto store = [&](uint8_t lo, uint8_t hi, uint8_t val) {
            for (uint8_t byte : {uint8_t(0xA9), val, uint8_t(0x8D), lo, hi}) code.push_back(byte);  // LDA #val, STA hi:lo
        };
        auto command = [&](uint8_t val) {
            for (const auto& w : unlock) store(w[0], w[1], w[2]);
            store(0x55, 0x95, val);
        };
        command(0x80), store(0x00, 0xC0, 0), command(0x00);  // a broken erase
        command(0xA0), store(0x00, 0xC0, uint8_t(rng() & 1)), store(0x34, 0x82, uint8_t(rng()));
        command(0x90);  // from here the program runs the chip's ID bytes
        std::copy(code.begin(), code.end(), image.begin() + long(fixedBank));
        EXPECT_EQ(FirstDifference(Inserting(image), 30), "") << "round " << round;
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
