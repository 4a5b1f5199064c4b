// The real program keeps a battery game's RAM when it is told to end (here
// by SIGTERM, which SDL turns into a quit request) before the timed write
// would have come, and keeps its folders in the data folder it was given.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Board 4 with the battery bit: INC $6000 at start, then wait.
std::vector<uint8_t> BatteryRom() {
    std::vector<uint8_t> image(16 + 32768 + 8192, 0xEA);
    const uint8_t header[16] = {'N', 'E', 'S', 0x1A, 2, 1, 0x42, 0};
    std::copy(std::begin(header), std::end(header), image.begin());
    const uint8_t code[] = {0xEE, 0x00, 0x60, 0x4C, 0x03, 0xE0};
    std::copy(std::begin(code), std::end(code), image.begin() + 16 + 0x6000);
    image[16 + 0x7FFC] = 0x00, image[16 + 0x7FFD] = 0xE0;
    return image;
}

TEST(ProgramExit, BatteryRamIsWrittenOnTheWayOut) {
    const fs::path scratch = fs::temp_directory_path() / ("quillmoth-exit-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "cwd");
    const fs::path rom = scratch / "Hero.nes";
    const std::vector<uint8_t> image = BatteryRom();
    std::ofstream(rom, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    const fs::path data = scratch / "data";

    // The game must have run its first instruction before it is told to
    // end: on a loaded machine start-up can take longer than the first
    // wait, so a run that ended too soon to change the RAM is tried again
    // with a longer one (each run starts afresh from the same files).
    std::vector<uint8_t> sav;
    for (int wait : {300, 1000, 3000}) {
        fs::remove_all(data);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (chdir((scratch / "cwd").c_str()) != 0) _exit(99);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl(QUILLMOTH_PROGRAM, QUILLMOTH_PROGRAM, "--data-dir", data.c_str(), rom.c_str(), (char*)nullptr);
            _exit(98);
        }
        for (int i = 0; i < 200 && !fs::exists(data / "Config"); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream in(data / "Savestates" / "Hero.sav", std::ios::binary);
        sav.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!sav.empty()) break;
    }
    ASSERT_EQ(sav.size(), 8192u);
    EXPECT_EQ(sav[0], 1);
    EXPECT_FALSE(fs::exists(scratch / "cwd" / "Savestates")) << "nothing in the working directory";
    fs::remove_all(scratch);
}

}  // namespace
