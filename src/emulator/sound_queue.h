// The output queue to the sound device: three buffers of 2048 samples that
// the main thread fills and SDL's audio thread plays.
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
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

class Sound_Queue {
public:
    static constexpr int buf_size = 2048;  // samples per buffer and per device request
    static constexpr int buf_count = 3;
    // Sound resumes from silence, and goes silent, over this many samples
    // (2 ms), with no jump (a click) at either end.
    static constexpr int fade_samples = 192;

    Sound_Queue() = default;
    ~Sound_Queue();
    Sound_Queue(const Sound_Queue&) = delete;
    Sound_Queue& operator=(const Sound_Queue&) = delete;

    // Opens the device for signed 16-bit samples and starts playback.
    // SDL's audio subsystem must be initialised. Returns an error text, or
    // null on success.
    const char* init(long sample_rate, int chan_count = 1);
    void write(const int16_t* samples, int count);
    // True while samples reach a device.
    bool working() const { return device_ != 0; }
    // Full buffers the device has not played yet.
    int unplayed() const { return full_count_.load(std::memory_order_acquire); }

private:
    static void FillBuffer(void* user, Uint8* out, int bytes);
    static void FadeIn(int16_t* samples, int count);
    static void FadeOut(int16_t* samples, int count, int16_t from);
    int16_t* Buffer(int index) { return bufs_ + index * buf_size; }

    int16_t* bufs_ = nullptr;
    SDL_sem* free_sem_ = nullptr;      // free buffers: write waits on it
    std::atomic<int> full_count_{0};  // full buffers not yet played
    SDL_AudioDeviceID device_ = 0;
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
