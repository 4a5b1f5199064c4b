// The runner with a music file: --track chooses the track init gets, the
// frames play it, and what a music file cannot do is refused.
#include <gtest/gtest.h>

#include "runner_process.h"
#include "../unit/music_file.h"

namespace {

using namespace conformance;

std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = ::testing::TempDir() + name;
    WriteAll(path, bytes);
    return path;
}

}  // namespace

TEST(RunnerMusic, TrackIsPlayedForTheFramesAsked) {
    const std::string tune = Write("runner_tune.nsf", music_file::NsfFile().Bytes());
    const std::string ram = ::testing::TempDir() + "runner_tune.ram";
    const std::string wav = ::testing::TempDir() + "runner_tune.wav";
    std::string out;
    for (int track : {1, 3}) {
        SCOPED_TRACE(track);
        ASSERT_EQ(RunQuillmoth("--frames 120 --track " + std::to_string(track) + " --ram " + Quote(ram) + " --wav " +
                                   Quote(wav) + " " + Quote(tune),
                               &out),
                  0)
            << out;
        const std::vector<uint8_t> memory = ReadAll(ram);
        ASSERT_EQ(memory.size(), 2048u);
        EXPECT_EQ(memory[0x10], track - 1);  // init's A is the 0-based track
        EXPECT_EQ(memory[0x11], 0);          // NTSC
        // 120 frames at 16639 us: about 119 play calls (the first comes a period after init).
        const int plays = memory[0x12] | memory[0x13] << 8;
        EXPECT_GE(plays, 118);
        EXPECT_LE(plays, 120);
        // Two seconds of 96 kHz mono 16-bit samples after the header.
        EXPECT_NEAR(double(ReadAll(wav).size()), 44 + 2 * 96000 * 2.0, 2 * 4096 + 2 * 2000);
    }
    EXPECT_EQ(RunQuillmoth("--track 4 " + Quote(tune), &out), 64);
    EXPECT_NE(out.find("has 3 tracks"), std::string::npos) << out;
    EXPECT_EQ(RunQuillmoth("--track 0 " + Quote(tune), &out), 64);
    EXPECT_EQ(RunQuillmoth("--save-at 1 " + Quote(ram + ".state") + " " + Quote(tune), &out), 64);
    EXPECT_NE(out.find("not kept for music files"), std::string::npos) << out;

    music_file::NsfFile damaged;
    damaged.init = 0x1234;
    EXPECT_EQ(RunQuillmoth(Quote(Write("runner_damaged.nsf", damaged.Bytes())), &out), 3);
    EXPECT_NE(out.find("init address $1234 is below $8000"), std::string::npos) << out;
}
