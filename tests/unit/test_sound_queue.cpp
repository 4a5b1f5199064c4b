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

// ---- rate control, on a simulated device clock ----

namespace {

// The rate control's ratio at the ends of its range and at its target, and
// the resampler's output: as many samples as the ratio says, continuous
// across writes of any size.
TEST(RateControl, RatioFollowsTheFillWithinHalfAPercent) {
    struct Case {
        int fill;
        double least, most;
    } cases[] = {{0, 1.0049, 1.005}, {4096, 0.9999, 1.0001}, {1000000, 0.995, 0.9951}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        Rate_Control rate;
        rate.set_target(4096);
        std::vector<int16_t> in(1600, 0), out;
        // Not playing: the integral stands still, the proportional term alone.
        for (int i = 0; i < 50; ++i) rate.process(in.data(), int(in.size()), c.fill, false, out);
        EXPECT_GE(rate.ratio(), c.least);
        EXPECT_LE(rate.ratio(), c.most);
        // Playing for long at a full queue or an empty one, the integral
        // winds only as far as the same clamp.
        for (int i = 0; i < 100000; ++i) rate.process(in.data(), 16, c.fill, true, out);
        EXPECT_GE(rate.ratio(), 0.995);
        EXPECT_LE(rate.ratio(), 1.005);
    }

    // A ramp in through odd-sized writes comes out a ramp, stretched by the
    // ratio: no step or repeat at the writes' seams.
    Rate_Control rate;
    rate.set_target(4096);
    std::vector<int16_t> ramp(20000), out, all;
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i);
    for (size_t at = 0; at < ramp.size(); at += 777) {
        rate.process(&ramp[at], int(std::min<size_t>(777, ramp.size() - at)), 0, false, out);
        all.insert(all.end(), out.begin(), out.end());
    }
    const double ratio = rate.ratio();
    EXPECT_NEAR(double(all.size()), double(ramp.size()) * ratio, 2.0);
    for (size_t j = 2; j < all.size(); ++j) {
        const int step = all[j] - all[j - 1];
        ASSERT_TRUE(step == 0 || step == 1) << "sample " << j;
        ASSERT_NEAR(double(all[j]), double(j) / ratio - 1.0, 1.0) << "sample " << j;
    }
}

// The emulation at a display's pace against the device's clock, for a
// simulated minute: frames come at the display's rate (locked to it at 60
// and 59.94 Hz, or at the console's rate in a cadence of refreshes), each
// with the console's 1597.4 samples, handed on in the sound unit's blocks;
// the device asks for a request's worth at its own rate. After start-up the
// device never finds the queue dry and the queue never fills.
TEST(RateControl, NoGapsAtAnyDisplayPace) {
    struct Case {
        const char* what;
        double refresh;       // the display's refreshes per second
        bool locked;          // one frame a refresh (else the console's 60.0988 in a cadence)
        double deviceRate;    // the device's samples per second
        int latency;
    } cases[] = {
        {"60 Hz", 60.0, true, 96000, Sound_Queue::kDefaultLatency},
        {"59.94 Hz", 59.94, true, 96000, Sound_Queue::kDefaultLatency},
        {"60 Hz, least latency", 60.0, true, 96000, Sound_Queue::kLeastLatency},
        {"59.94 Hz, least latency", 59.94, true, 96000, Sound_Queue::kLeastLatency},
        {"60 Hz, fast device", 60.0, true, 96000 * 1.001, Sound_Queue::kLeastLatency},
        {"144 Hz cadence", 144.0, false, 96000, Sound_Queue::kLeastLatency},
        {"75 Hz cadence", 75.0, false, 96000 * 0.999, 40},
        {"50 Hz cadence", 50.0, false, 96000, 40},
        {"50 Hz cadence, default", 50.0, false, 96000, Sound_Queue::kDefaultLatency},
    };
    constexpr double kSamplesPerFrame = 96000.0 * 29780.5 / 1789773.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Sound_Queue::Sizes sizes = Sound_Queue::SizesFor(c.latency, true);
        Sound_Queue queue;
        ASSERT_EQ(queue.init_detached(sizes), nullptr);
        std::vector<int16_t> block(size_t(sizes.block), 1000), request(size_t(sizes.request));
        double owed = 0, cadence = 0;
        double nextRefresh = 0, nextRequest = 0;
        int most = 0;
        while (nextRefresh < 60.0 || nextRequest < 60.0) {
            if (nextRefresh <= nextRequest) {
                int frames = 1;
                if (!c.locked) {
                    cadence += 60.0988 / c.refresh;
                    frames = int(cadence);
                    cadence -= frames;
                }
                for (int f = 0; f < frames; ++f) {
                    owed += kSamplesPerFrame;
                    while (owed >= sizes.block) {
                        queue.write_paced(block.data(), sizes.block);
                        owed -= sizes.block;
                    }
                }
                most = std::max(most, queue.queued());
                nextRefresh += 1.0 / c.refresh;
            } else {
                queue.play(request.data(), sizes.request);
                nextRequest += sizes.request / c.deviceRate;
            }
        }
        EXPECT_EQ(queue.gaps(), 0) << "the device found the queue dry";
        EXPECT_EQ(queue.overruns(), 0) << "the queue filled";
        EXPECT_GE(queue.rate_control().ratio(), 0.995);
        EXPECT_LE(queue.rate_control().ratio(), 1.005);
        // The latency stays about what was asked for.
        EXPECT_LE(1000.0 * most / 96000.0, 1.6 * Sound_Queue::LatencyOf(sizes, 96000) + 17) << "ms at most";
    }
}

}  // namespace
