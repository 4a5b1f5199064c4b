// The frame loop runs the PPU lazily and skips what a board declares it does
// not need. Whatever a program does, the machine must end every frame exactly
// as if three dots had run before each CPU cycle and every board hook and
// read had gone through the board.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "unit/differential.h"
#include "unit/random_program.h"

namespace {

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(QUILLMOTH_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `frames` frames lazily with the board's declared needs, then on the
// exact clock with every hook called and every read through the board, and
// says where the two first part: empty when every frame ends with the same
// snapshot, picture and sound.
std::string FirstDifference(const differential::Insert& insert, int frames) {
    differential::Options options;
    options.frames = frames;
    options.everyHookInExactRun = true;
    return differential::FirstDifference(insert, options);
}

std::string FirstDifference(const std::vector<uint8_t>& image, int frames) {
    return FirstDifference(differential::Inserting(image), frames);
}

}  // namespace

TEST(LazyPpu, EveryBoardFamilyFixtureEndsEachFrameAsTheDotByDotLoopDoes) {
    const char* fixtures[] = {"sprites_scene.nes", "board_mmc3.nes", "board_rambo.nes", "board_mmc5.nes",
                              "board_mmc2.nes",    "board_mmc4.nes", "board_vrc4.nes",  "board_fme7.nes",
                              "board_vrc23.nes",   "discrete_118.nes", "discrete_30.nes", "discrete_30_flash.nes", "namco_154.nes",
                              "board_taito48.nes", "board_vrc3.nes", "chip_24.nes", "chip_19.nes", "chip_85.nes"};
    for (const char* name : fixtures) {
        const std::vector<uint8_t> image = ReadFixture(name);
        ASSERT_FALSE(image.empty()) << name;
        EXPECT_EQ(FirstDifference(image, 40), "") << name;
    }
}

// Random register hammering on every supported board number: what the board
// declares it does not need must make no difference.
TEST(LazyPpu, EverySupportedBoardRunsGarbageAsTheDotByDotLoopDoes) {
    std::mt19937 rng(20261219);
    for (int mapper : Cartridge::SupportedBoards()) {
        for (int round = 0; round < 2; round++) {
            const std::vector<uint8_t> image = testing_rom::RandomProgram(mapper, rng);
            EXPECT_EQ(FirstDifference(image, 30), "") << "board " << mapper << ", round " << round;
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
            for (uint8_t b : {uint8_t(0xA9), val, uint8_t(0x8D), lo, hi}) code.push_back(b);  // LDA #val, STA hi:lo
        };
        auto command = [&](uint8_t val) {
            for (const auto& w : unlock) store(w[0], w[1], w[2]);
            store(0x55, 0x95, val);
        };
        command(0x80), store(0x00, 0xC0, 0), command(0x00);  // a broken erase
        command(0xA0), store(0x00, 0xC0, uint8_t(rng() & 1)), store(0x34, 0x82, uint8_t(rng()));
        command(0x90);  // from here the program runs the chip's ID bytes
        std::copy(code.begin(), code.end(), image.begin() + long(fixedBank));
        EXPECT_EQ(FirstDifference(image, 30), "") << "round " << round;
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
