// The output queue to the sound device: buffers (by default three of 2048
// samples) that the main thread fills and SDL's audio thread plays. Their
// size and number come from the sound latency setting (Sizes).
//
// write copies samples into the buffer being filled; whenever that buffer is
// full it moves to the next one and then waits while the two others are both
// still full and unplayed. That wait paces the emulation to the device. The
// device's callback plays one full buffer per request, or silence when none
// is ready, and never waits. Once it has found none ready it plays silence
// until the queue is full again, so that playback resumes with the whole
// queue in hand. Going silent and resuming, it ramps the sound down from the
// last sample and up into the first (the queue is for one channel).
//
// The threads hand buffers over through the count of full buffers: write
// raises it (release) after its copy into a buffer, the callback reads it
// (acquire) before its copy out, and posts the semaphore write waits on after
// that copy. So neither copy can overlap the other on the same buffer.
//
// If the device or the semaphore cannot be set up, write never blocks: the
// samples are dropped.
//
// write_paced puts the samples through the rate control first (paced by the
// display, the loop's clock is not the device's); write takes them as they
// are. A queue set up with init_detached has no device: play stands in for
// the device's requests, and a write that finds the queue full drops the
// rest and counts it (a simulated device clock for tests).
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "emulator/rate_control.h"

class Sound_Queue {
public:
    static constexpr int buf_size = 2048;  // samples per buffer and per device request
    static constexpr int buf_count = 3;
    // Sound resumes from silence, and goes silent, over this many samples
    // (2 ms), with no jump (a click) at either end.
    static constexpr int fade_samples = 192;

    // The shapes of the queue for a sound latency (milliseconds from a
    // sample's making to its playing, about): the device's request, the
    // buffers, how many must be full to resume after a gap, and the sound
    // unit's block. kDefaultLatency is the queue as it always was.
    static constexpr int kDefaultLatency = 85;
    static constexpr int kLeastLatency = 20;
    struct Sizes {
        int request = buf_size;
        int count = buf_count;
        int resume = buf_count - 1;
        int block = 4096;
    };
    // `paced_by_display`: the buffers beyond the resume level are headroom
    // for the rate control; paced by the sound, a write waits there instead.
    static Sizes SizesFor(int latency_ms, bool paced_by_display);
    // Roughly the latency the sizes give, in milliseconds.
    static double LatencyOf(const Sizes& sizes, long sample_rate);

    Sound_Queue() = default;
    ~Sound_Queue();
    Sound_Queue(const Sound_Queue&) = delete;
    Sound_Queue& operator=(const Sound_Queue&) = delete;

    // Opens the device for signed 16-bit samples and starts playback.
    // SDL's audio subsystem must be initialised. Returns an error text, or
    // null on success.
    const char* init(long sample_rate, int chan_count = 1);
    const char* init(long sample_rate, int chan_count, const Sizes& sizes);
    const char* init_detached(const Sizes& sizes);
    void write(const int16_t* samples, int count);
    void write_paced(const int16_t* samples, int count);
    // One device request of `count` samples (the callback's work).
    void play(int16_t* out, int count);
    // True while samples reach a device.
    bool working() const { return device_ != 0; }
    // Full buffers the device has not played yet.
    int unplayed() const { return full_count_.load(std::memory_order_acquire); }
    // Samples waiting: the full buffers' and the one being filled (main thread).
    int queued() const { return unplayed() * request_ + write_pos_; }
    int request_size() const { return request_; }
    // Times the device found the queue dry while playing it, after start-up.
    long gaps() const { return gaps_.load(std::memory_order_relaxed); }
    // Writes that found the queue full without a device (detached) and dropped samples.
    long overruns() const { return overruns_; }
    Rate_Control& rate_control() { return rate_; }

private:
    const char* Allocate(const Sizes& sizes);
    static void FillBuffer(void* user, Uint8* out, int bytes);
    static void FadeIn(int16_t* samples, int count);
    static void FadeOut(int16_t* samples, int count, int16_t from);
    int16_t* Buffer(int index) { return bufs_ + index * request_; }

    int16_t* bufs_ = nullptr;
    SDL_sem* free_sem_ = nullptr;      // free buffers: write waits on it
    std::atomic<int> full_count_{0};  // full buffers not yet played
    SDL_AudioDeviceID device_ = 0;
    bool detached_ = false;
    int request_ = buf_size;
    int count_ = buf_count;
    int resume_ = buf_count - 1;
    std::atomic<long> gaps_{0};
    long overruns_ = 0;         // main thread only
    bool played_ = false;       // audio thread only: has played since start-up
    std::atomic<bool> playing_{false};  // the device is playing the queue (not starved)
    Rate_Control rate_;         // main thread only
    std::vector<int16_t> paced_;  // main thread only: write_paced's resampled samples
    int write_buf_ = 0;        // main thread only
    int write_pos_ = 0;        // main thread only
    int read_buf_ = 0;         // audio thread only
    bool starved_ = true;      // audio thread only: ran dry, waits to be full again
    bool silent_ = true;       // audio thread only: the last request was silence
    int16_t last_ = 0;         // audio thread only: the last sample played
};

// Creates the queue for 96000 Hz mono and routes Host::OutputSamples to it.
// Without a device a short message says so and samples are dropped.
Sound_Queue* StartSoundOutput();
// Opens the queue again with the sizes of a latency and a pacing (the
// sound unit's block follows); what was queued is dropped. Paced by the
// display, the samples go through the rate control.
Sound_Queue* RestartSoundOutput(int latency_ms, bool paced_by_display);
