// The output queue over SDL audio, with SDL's file-writing ("disk") driver
// standing in for a sound card, and with no usable driver at all.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "core/machine/host.h"
#include "emulator/sound_queue.h"

namespace {

std::string TempPath(const char* name) { return ::testing::TempDir() + name + std::to_string(::getpid()); }

TEST(SoundQueue, PlaysWholeBuffersInOrder) {
    const std::string path = TempPath("quillmoth-queue-");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    const int buffers = 12;
    {
        Sound_Queue queue;
        ASSERT_EQ(queue.init(96000, 1), nullptr);
        EXPECT_TRUE(queue.working());
        // Written in odd-sized pieces; sample k of the stream is k % 30000 + 1.
        std::vector<int16_t> stream(size_t(buffers) * Sound_Queue::buf_size);
        for (size_t k = 0; k < stream.size(); ++k) stream[k] = int16_t(k % 30000 + 1);
        for (size_t at = 0; at < stream.size(); at += 777)
            queue.write(&stream[at], int(std::min<size_t>(777, stream.size() - at)));
        // write returns once everything is queued; wait for the last buffers to play.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (queue.unplayed() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(queue.unplayed(), 0) << "the device stopped asking for samples";
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    std::vector<int16_t> played;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int16_t s;
        while (std::fread(&s, sizeof s, 1, f) == 1) played.push_back(s);
        std::fclose(f);
    }
    std::remove(path.c_str());
    // Device requests are whole buffers: silence, one of ours, or the ramp
    // down to silence after ours.
    ASSERT_EQ(played.size() % Sound_Queue::buf_size, 0u);
    const int fade = Sound_Queue::fade_samples;
    size_t next = 0;  // stream sample expected next
    bool afterSilence = true;
    for (size_t at = 0; at < played.size(); at += Sound_Queue::buf_size) {
        bool silent = true, quietAfterFade = true;
        for (int i = 0; i < Sound_Queue::buf_size; ++i) {
            silent &= played[at + size_t(i)] == 0;
            if (i >= fade) quietAfterFade &= played[at + size_t(i)] == 0;
        }
        if (silent || (quietAfterFade && !afterSilence)) {
            afterSilence = true;
            continue;
        }
        for (int i = 0; i < Sound_Queue::buf_size; ++i, ++next) {
            const int expected = int(next % 30000 + 1);
            // Resuming from silence, the first samples ramp up into the stream.
            const int16_t want = int16_t(afterSilence && i < fade ? expected * i / fade : expected);
            ASSERT_EQ(played[at + size_t(i)], want) << "request at " << at << ", sample " << i;
        }
        afterSilence = false;
    }
    // Every full buffer has played, in order.
    EXPECT_EQ(next, size_t(buffers) * Sound_Queue::buf_size);
}

// After running dry (the game paused, fast-forward muted), playback waits
// until the queue is full again rather than going on from a single buffer,
// which would leave it on the edge of the next gap.
TEST(SoundQueue, ResumesOnlyWithTheQueueFull) {
    const std::string path = TempPath("quillmoth-refill-");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    {
        Sound_Queue queue;
        ASSERT_EQ(queue.init(96000, 1), nullptr);
        std::vector<int16_t> one(Sound_Queue::buf_size, 500);
        auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };  // ~7 requests
        settle();  // the device has found nothing to play
        queue.write(one.data(), int(one.size()));
        settle();
        EXPECT_EQ(queue.unplayed(), 1) << "one buffer after a gap waits for the next";
        queue.write(one.data(), int(one.size()));
        settle();
        EXPECT_EQ(queue.unplayed(), 0) << "a full queue plays, to its end";
        queue.write(one.data(), int(one.size()));
        settle();
        EXPECT_EQ(queue.unplayed(), 1) << "and waits again once it has run dry";
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::vector<int16_t> played;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int16_t s;
        while (std::fread(&s, sizeof s, 1, f) == 1) played.push_back(s);
        std::fclose(f);
    }
    std::remove(path.c_str());
    // The level of 500 came and went, each time without a click: no jump
    // between two samples larger than the ramps' steps.
    ASSERT_FALSE(played.empty());
    int steepest = 0, loudest = 0;
    for (size_t i = 1; i < played.size(); ++i) {
        steepest = std::max(steepest, std::abs(played[i] - played[i - 1]));
        loudest = std::max(loudest, int(played[i]));
    }
    EXPECT_EQ(loudest, 500);
    EXPECT_LE(steepest, 500 / Sound_Queue::fade_samples + 1);
}

TEST(SoundQueue, WithoutADeviceWritesDropAndTellTheUser) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SDL_InitSubSystem(SDL_INIT_AUDIO);  // fails; the queue must cope
    static std::string message;
    Host::showMessage = [](const char* text) { message = text; };
    Sound_Queue* queue = StartSoundOutput();
    ASSERT_NE(queue, nullptr);
    EXPECT_FALSE(queue->working());
    EXPECT_EQ(message, "NO SOUND DEVICE");
    // Far more than the three buffers: returns without a consumer.
    std::vector<int16_t> block(4096, 100);
    for (int i = 0; i < 50; ++i) Host::OutputSamples(block.data(), unsigned(block.size()));
    Host::showMessage = nullptr;
    Host::outputSamples = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
