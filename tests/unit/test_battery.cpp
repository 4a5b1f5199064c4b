// The battery file: which boards keep one and how large, reading it before
// the game starts, writing it only when the memory changed, refusing a file
// of the wrong size, and surviving a crash in the middle of a write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/cart/battery.h"
#include "emulator/battery.h"
#include "emulator/file_io.h"
#include "helpers.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

testing_rom::Rom BatteryRom(int mapper = 4, uint8_t prgRamBanks = 0) {
    testing_rom::Rom rom(2, 1, mapper, 0x02);
    rom.image[8] = prgRamBanks;
    return rom;
}

class BatteryFile : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("quillmoth-battery-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "Game.sav").string();
    }
    void TearDown() override {
        Battery::Detach();
        fs::remove_all(folder);
    }
    // Loads the image as a new start of the game and binds its battery file.
    Battery::Status Start(const testing_rom::Rom& rom) {
        Battery::Detach();
        testing_rom::PowerOn(rom);
        return Battery::Attach(path);
    }
    fs::path folder;
    std::string path;
};

TEST_F(BatteryFile, BoardsWithWritablePrgRamKeepAllOfIt) {
    struct Case {
        int mapper;
        uint8_t flags6;
        uint8_t ramBanks;
        size_t size;
    } cases[] = {
        {0, 0x02, 0, 8192},    // board 0 with the battery bit: 8 KB at $6000
        {0, 0x00, 0, 0},       // without it, none
        {2, 0x02, 0, 0},       // nor do the other simple boards
        {9, 0x02, 0, 0},       // board 9 neither
        {4, 0x00, 0, 0},       // no battery bit: no file
        {1, 0x02, 0, 8192},
        {4, 0x02, 0, 8192},
        {4, 0x02, 2, 16384},   // all of it, not only the 8 KB a snapshot holds
        {5, 0x02, 0, 65536},   // board 5's work RAM
        {10, 0x02, 0, 8192},
        {25, 0x02, 0, 8192},
        {69, 0x02, 0, 8192},
        {24, 0x02, 0, 8192},
        {19, 0x02, 0, 8192 + 128},  // the PRG RAM and the Namco 163's internal RAM
        {19, 0x00, 0, 0},
        {85, 0x02, 0, 8192},
        {18, 0x02, 0, 8192},
        {68, 0x02, 0, 8192},
        {80, 0x02, 0, 128},    // the X1-005's own RAM
        {82, 0x02, 0, 5120},   // the X1-017's
        {16, 0x02, 0, 256},    // the 24C02 EEPROM
        {159, 0x02, 0, 128},   // the X24C01
        {16, 0x00, 0, 0},
        {30, 0x02, 0, 32768},  // the self-flashable board 30: its whole flash PRG ROM
        {30, 0x00, 0, 0},
    };
    for (const Case& c : cases) {
        testing_rom::Rom rom(2, 1, c.mapper, c.flags6);
        rom.image[8] = c.ramBanks;
        testing_rom::PowerOn(rom);
        EXPECT_EQ(Cartridge::BatteryRam().size(), c.size) << "board " << c.mapper;
        EXPECT_EQ(Battery::Attach(path), c.size ? Battery::Status::FRESH : Battery::Status::NONE);
    }
}

// On Bandai's boards the file is the EEPROM's memory, read in before the
// game starts and written from it.
TEST_F(BatteryFile, AnEepromBoardKeepsTheEepromInTheFile) {
    std::vector<uint8_t> bytes(256);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i * 3);
    Write(path, bytes);
    ASSERT_EQ(Start(BatteryRom(16)), Battery::Status::LOADED);
    const std::span<uint8_t> eeprom = Cartridge::BatteryRam();
    ASSERT_EQ(eeprom.size(), 256u);
    EXPECT_EQ(std::vector<uint8_t>(eeprom.begin(), eeprom.end()), bytes);
    eeprom[7] = 0xEE;  // as a transfer to the chip would
    ASSERT_TRUE(Battery::Flush());
    bytes[7] = 0xEE;
    EXPECT_EQ(Read(path), bytes);
}

// The self-flashable board 30 keeps its PRG ROM as flashed: the file is the
// whole PRG ROM; the image it came from is never written.
namespace {
testing_rom::Rom FlashRom() { return testing_rom::Rom(2, 0, 30, 0x02); }
void FlashProgram(uint8_t bank, uint16_t address, uint8_t val) {
    const std::pair<uint16_t, uint8_t> writes[] = {{0xC000, 1},    {0x9555, 0xAA}, {0xC000, 0}, {0xAAAA, 0x55},
                                                   {0xC000, 1},    {0x9555, 0xA0}, {0xC000, bank},
                                                   {address, val}};
    for (auto [a, v] : writes) Cartridge::WritePRG(a, v);
}
}  // namespace

TEST_F(BatteryFile, AFlashedSectorSurvivesEjectAndANewStart) {
    const testing_rom::Rom rom = FlashRom();
    ASSERT_EQ(Start(rom), Battery::Status::FRESH);
    FlashProgram(0, 0x8123, 0x42);
    EXPECT_TRUE(Battery::Detach());  // as eject does
    std::vector<uint8_t> file = Read(path);
    ASSERT_EQ(file.size(), 32768u);
    EXPECT_EQ(file[0x0123], 0xEA & 0x42);
    EXPECT_EQ(file[0x0124], 0xEA);
    EXPECT_EQ(rom.image[16 + 0x0123], 0xEA) << "the ROM image is not written";

    ASSERT_EQ(Start(rom), Battery::Status::LOADED);
    Cartridge::WritePRG(0xC000, 0);
    EXPECT_EQ(Cartridge::ReadPRG(0x8123), 0xEA & 0x42);
    EXPECT_EQ(Cartridge::ReadPRG(0x8124), 0xEA);
}

TEST_F(BatteryFile, AFlashFileOfTheWrongSizeIsNeitherLoadedNorOverwritten) {
    const std::vector<uint8_t> wrong(8192, 0x00);  // a PRG RAM-sized file
    Write(path, wrong);
    ASSERT_EQ(Start(FlashRom()), Battery::Status::WRONG_SIZE);
    Cartridge::WritePRG(0xC000, 0);
    EXPECT_EQ(Cartridge::ReadPRG(0x8123), 0xEA) << "the game starts from its own ROM";
    FlashProgram(0, 0x8123, 0x42);
    EXPECT_TRUE(Battery::Detach());
    EXPECT_EQ(Read(path), wrong);
}

TEST_F(BatteryFile, RamSurvivesANewStartAndIsWrittenOnlyWhenChanged) {
    ASSERT_EQ(Start(BatteryRom()), Battery::Status::FRESH);
    EXPECT_TRUE(Battery::Detach());
    EXPECT_FALSE(fs::exists(path)) << "a game that never wrote its RAM leaves no file";

    ASSERT_EQ(Start(BatteryRom()), Battery::Status::FRESH);
    Cartridge::WritePRG(0x6000, 0x42);
    Cartridge::WritePRG(0x7FFF, 0x99);
    ASSERT_TRUE(Battery::Flush());
    std::vector<uint8_t> file = Read(path);
    ASSERT_EQ(file.size(), 8192u);
    EXPECT_EQ(file[0], 0x42);
    EXPECT_EQ(file[8191], 0x99);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_TRUE(Battery::Flush());
    EXPECT_EQ(Battery::WriteCount(), 1) << "nothing changed since: no second write";

    // A new start reads the file before the first instruction.
    ASSERT_EQ(Start(BatteryRom()), Battery::Status::LOADED);
    EXPECT_EQ(Cartridge::ReadPRG(0x6000), 0x42);
    EXPECT_EQ(Cartridge::ReadPRG(0x7FFF), 0x99);
}

TEST_F(BatteryFile, WrongSizeFileIsNeitherReadNorOverwritten) {
    for (size_t size : {size_t(0), size_t(100), size_t(8191), size_t(8193), size_t(32768)}) {
        const std::vector<uint8_t> other(size, 0x5A);
        Write(path, other);
        ASSERT_EQ(Start(BatteryRom()), Battery::Status::WRONG_SIZE) << size;
        EXPECT_EQ(Cartridge::ReadPRG(0x6000), 0) << "the game starts with clear RAM";
        Cartridge::WritePRG(0x6000, 0x11);
        EXPECT_TRUE(Battery::Tick(0) && Battery::Tick(1000) && Battery::Tick(2000) && Battery::Tick(9000));
        Battery::Detach();
        EXPECT_EQ(Read(path), other) << size;
    }
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(Start(BatteryRom()), Battery::Status::UNREADABLE);
}

TEST_F(BatteryFile, TickWritesSoonAfterTheGameStopsChangingIt) {
    ASSERT_EQ(Start(BatteryRom()), Battery::Status::FRESH);
    Battery::Tick(0);
    Cartridge::WritePRG(0x6000, 1);
    Battery::Tick(500);  // the change is seen
    EXPECT_FALSE(fs::exists(path));
    Battery::Tick(900);  // between checks
    EXPECT_FALSE(fs::exists(path));
    Battery::Tick(1000);  // still the same: written
    EXPECT_EQ(Read(path).at(0), 1);

    // A game that keeps changing it is written every few seconds all the same.
    uint32_t now = 1000;
    int writesBefore = Battery::WriteCount();
    for (int step = 2; step < 12; step++) {
        now += Battery::kCheckInterval;
        Cartridge::WritePRG(0x6000, uint8_t(step));
        Battery::Tick(now);
    }
    EXPECT_GE(Battery::WriteCount() - writesBefore, 1);
    EXPECT_LE(Battery::WriteCount() - writesBefore, 2);
}

TEST_F(BatteryFile, RebaseKeepsTheFileUntilTheGameWritesAgain) {
    ASSERT_EQ(Start(BatteryRom()), Battery::Status::FRESH);
    Cartridge::WritePRG(0x6000, 7);
    ASSERT_TRUE(Battery::Flush());
    // Something other than the game (a save state) replaces the memory.
    Cartridge::GetMapper()->prgRam[0] = 3;
    Battery::Rebase();
    Battery::Tick(0), Battery::Tick(5000), Battery::Tick(10000);
    EXPECT_TRUE(Battery::Flush());
    EXPECT_EQ(Read(path).at(0), 7);
    Cartridge::WritePRG(0x6001, 8);
    EXPECT_TRUE(Battery::Flush());
    EXPECT_EQ(Read(path).at(0), 3);
    EXPECT_EQ(Read(path).at(1), 8);
}

TEST_F(BatteryFile, FailedWriteKeepsThePreviousFile) {
    ASSERT_EQ(Start(BatteryRom()), Battery::Status::FRESH);
    Cartridge::WritePRG(0x6000, 1);
    ASSERT_TRUE(Battery::Flush());
    const std::vector<uint8_t> good = Read(path);

    // The disk fills up halfway through the next write.
    Cartridge::WritePRG(0x6000, 2);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 4096;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = Battery::Flush();
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(Read(path), good);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // Room again: the change is not lost.
    EXPECT_TRUE(Battery::Flush());
    EXPECT_EQ(Read(path).at(0), 2);
}

TEST_F(BatteryFile, CrashAtAnyMomentLeavesACompleteFile) {
    // A child writes versions of the memory (every byte = the version number)
    // as fast as it can and is killed without warning; the file must then be
    // one whole version, and a leftover temporary file must not matter.
    std::vector<uint8_t> first(8192, 1);
    ASSERT_TRUE(Files::ReplaceFileAtomically(path, first.data(), first.size()));
    for (int round = 0; round < 5; round++) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<uint8_t> version(8192);
            for (uint8_t v = 2;; v = uint8_t(v == 255 ? 2 : v + 1)) {
                std::fill(version.begin(), version.end(), v);
                Files::ReplaceFileAtomically(path, version.data(), version.size());
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::vector<uint8_t> file = Read(path);
        ASSERT_EQ(file.size(), 8192u) << "round " << round;
        EXPECT_EQ(std::count(file.begin(), file.end(), file[0]), 8192) << "round " << round;
    }
    Write(path + ".tmp", std::vector<uint8_t>(100, 0xEE));
    ASSERT_EQ(Start(BatteryRom()), Battery::Status::LOADED);
    EXPECT_EQ(Cartridge::ReadPRG(0x6000), Read(path)[0]);
}

}  // namespace
