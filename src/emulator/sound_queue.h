// The output queue to the sound device: three buffers of 2048 samples that
// the main thread fills and SDL's audio thread plays.
//
// write copies samples into the buffer being filled; whenever that buffer is
// full it moves to the next one and then waits while the two others are both
// still full and unplayed. That wait paces the emulation to the device. The
// device's callback plays one full buffer per request, or silence when none
// is ready, and never waits.
//
// If the device or the semaphore cannot be set up, write never blocks: the
// samples are dropped.
#pragma once

#include <SDL.h>

#include <cstdint>

class Sound_Queue {
public:
    static constexpr int buf_size = 2048;  // samples per buffer and per device request
    static constexpr int buf_count = 3;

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

private:
    static void FillBuffer(void* user, Uint8* out, int bytes);
    int16_t* Buffer(int index) { return bufs_ + index * buf_size; }

    int16_t* bufs_ = nullptr;
    SDL_sem* free_sem_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    int write_buf_ = 0;        // main thread only
    int write_pos_ = 0;        // main thread only
    int read_buf_ = 0;         // audio thread only
};

// Creates the queue for 96000 Hz mono and routes Host::OutputSamples to it.
// Without a device a short message says so and samples are dropped.
Sound_Queue* StartSoundOutput();
