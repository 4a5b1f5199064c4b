#include "sound_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/apu/apu.h"
#include "core/machine/host.h"

Sound_Queue::Sizes Sound_Queue::SizesFor(int latency_ms, bool paced_by_display) {
    Sizes s;
    if (latency_ms >= kDefaultLatency) {
        if (paced_by_display) {
            s.resume = 4;  // the rate control's mean of two buffers, plus a block
            s.count = s.resume + 3;
        }
        return s;
    }
    latency_ms = std::max(latency_ms, kLeastLatency);
    const int total = int(APU::kSampleRate / 1000) * latency_ms;
    // A request of about a sixth of the latency, a power of two from 256.
    s.request = 256;
    while (s.request * 2 <= total / 6 && s.request < buf_size) s.request *= 2;
    s.block = std::min(4096, 2 * s.request);
    // Half a block waits in the sound unit, a request in the device, the
    // rest in the queue.
    const int queue = std::max(2, int(std::lround(double(total - s.request - s.block / 2) / s.request)));
    if (paced_by_display) {
        // The rate control holds the mean there, so playback starts (and
        // resumes) a block above it; above that, room for a frame's burst
        // and the control's swing.
        s.resume = queue + (s.block + s.request - 1) / s.request;
        s.count = s.resume + 3 + 2048 / s.request;
    } else {
        // Paced by the sound, a write waits once the level is reached.
        s.resume = queue;
        s.count = queue + 1;
    }
    return s;
}

double Sound_Queue::LatencyOf(const Sizes& s, long sample_rate) {
    return 1000.0 * (s.block / 2 + s.resume * s.request + s.request) / double(sample_rate);
}

Sound_Queue::~Sound_Queue() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (free_sem_) SDL_DestroySemaphore(free_sem_);
    delete[] bufs_;
}

const char* Sound_Queue::Allocate(const Sizes& sizes) {
    request_ = std::max(64, sizes.request);
    count_ = std::max(2, sizes.count);
    resume_ = std::clamp(sizes.resume, 1, count_ - 1);
    // Playback starts a block above the mean the control aims at.
    rate_.set_target(std::max(request_, resume_ * request_ - sizes.block / 2));
    bufs_ = new (std::nothrow) int16_t[size_t(request_) * size_t(count_)]();
    if (!bufs_) return "Out of memory";
    // Counts the free buffers; one buffer is always being filled.
    free_sem_ = SDL_CreateSemaphore(Uint32(count_ - 1));
    if (!free_sem_) {
        const char* e = SDL_GetError();
        return e && *e ? e : "Couldn't create semaphore";
    }
    return nullptr;
}

const char* Sound_Queue::init(long sample_rate, int chan_count) { return init(sample_rate, chan_count, Sizes()); }

const char* Sound_Queue::init(long sample_rate, int chan_count, const Sizes& sizes) {
    if (const char* e = Allocate(sizes)) return e;
    SDL_AudioSpec want{};
    want.freq = int(sample_rate);
    want.format = AUDIO_S16LSB;
    want.channels = Uint8(chan_count);
    want.samples = Uint16(request_);
    want.callback = FillBuffer;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        const char* e = SDL_GetError();
        return e && *e ? e : "Couldn't open SDL audio";
    }
    SDL_PauseAudioDevice(device_, 0);
    return nullptr;
}

const char* Sound_Queue::init_detached(const Sizes& sizes) {
    if (const char* e = Allocate(sizes)) return e;
    detached_ = true;
    return nullptr;
}

void Sound_Queue::write(const int16_t* samples, int count) {
    if ((!device_ && !detached_) || !samples) return;  // no consumer: drop
    while (count > 0) {
        int n = request_ - write_pos_;
        if (n > count) n = count;
        std::memcpy(Buffer(write_buf_) + write_pos_, samples, size_t(n) * sizeof *samples);
        samples += n;
        count -= n;
        write_pos_ += n;
        if (write_pos_ >= request_) {
            full_count_.fetch_add(1, std::memory_order_release);
            write_pos_ = 0;
            write_buf_ = (write_buf_ + 1) % count_;
            if (!detached_) {
                SDL_SemWait(free_sem_);
            } else if (SDL_SemTryWait(free_sem_) != 0) {
                // Nothing will free a buffer while this thread waits: the
                // last full one is taken back and the rest dropped.
                full_count_.fetch_sub(1, std::memory_order_release);
                write_buf_ = (write_buf_ + count_ - 1) % count_;
                write_pos_ = request_ - 1;
                ++overruns_;
                return;
            }
        }
    }
}

void Sound_Queue::write_paced(const int16_t* samples, int count) {
    if ((!device_ && !detached_) || !samples) return;
    // The level halfway through this write: a block's arrival is a step, and
    // the midpoints average to the mean fill whatever the block's size.
    rate_.process(samples, count, queued() + count / 2, playing_.load(std::memory_order_relaxed), paced_);
    write(paced_.data(), int(paced_.size()));
}

void Sound_Queue::FillBuffer(void* user, Uint8* out, int bytes) {
    static_cast<Sound_Queue*>(user)->play(reinterpret_cast<int16_t*>(out), bytes / int(sizeof(int16_t)));
}

void Sound_Queue::play(int16_t* samples, int count) {
    // Once the queue has run dry (a pause, fast-forward's muting, a slow
    // pass), play again only when it is back at its level: resumed from one
    // buffer, the queue would stay that close to empty and run dry again at
    // the next uneven pass, a crackle of short gaps.
    const int full = full_count_.load(std::memory_order_acquire);
    if (full == 0) {
        if (!starved_ && played_) gaps_.fetch_add(1, std::memory_order_relaxed);
        starved_ = true;
    }
    if (starved_ && full >= resume_) starved_ = false;
    playing_.store(!starved_, std::memory_order_relaxed);
    if (!starved_) {
        const int n = std::min(count, request_);
        std::memcpy(samples, Buffer(read_buf_), size_t(n) * sizeof *samples);
        if (n < count) std::memset(samples + n, 0, size_t(count - n) * sizeof *samples);
        read_buf_ = (read_buf_ + 1) % count_;
        full_count_.fetch_sub(1, std::memory_order_release);
        SDL_SemPost(free_sem_);
        if (silent_) FadeIn(samples, count);
        silent_ = false;
        played_ = true;
        last_ = count > 0 ? samples[count - 1] : 0;
    } else {
        std::memset(samples, 0, size_t(count) * sizeof *samples);
        if (!silent_) FadeOut(samples, count, last_);
        silent_ = true;
        last_ = 0;
    }
}

// The sound stops and starts wherever the wave happens to be; a jump to or
// from silence is a click. These ramps take it there over a short moment.
void Sound_Queue::FadeIn(int16_t* samples, int count) {
    for (int i = 0; i < fade_samples && i < count; ++i) samples[i] = int16_t(samples[i] * i / fade_samples);
}

void Sound_Queue::FadeOut(int16_t* samples, int count, int16_t from) {
    for (int i = 0; i < fade_samples && i < count; ++i) samples[i] = int16_t(from * (fade_samples - 1 - i) / fade_samples);
}

namespace {

Sound_Queue* soundQueue = nullptr;
bool pacedByDisplay = false;

void ToQueue(const int16_t* samples, unsigned count) {
    if (pacedByDisplay) soundQueue->write_paced(samples, int(count));
    else soundQueue->write(samples, int(count));
}

Sound_Queue* OpenQueue(const Sound_Queue::Sizes& sizes) {
    soundQueue = new Sound_Queue;
    // The error text is not acted on beyond telling the user; write
    // drops samples when there is no device.
    if (soundQueue->init(APU::kSampleRate, 1, sizes)) Host::ShowMessage("NO SOUND DEVICE");
    APU::SetBlockSize(sizes.block);
    Host::outputSamples = ToQueue;
    return soundQueue;
}

}  // namespace

Sound_Queue* StartSoundOutput() { return soundQueue ? soundQueue : OpenQueue(Sound_Queue::Sizes()); }

Sound_Queue* RestartSoundOutput(int latency_ms, bool paced_by_display) {
    const Host::SamplesHook hook = Host::outputSamples;
    delete soundQueue;  // closes the device: its thread calls back no more
    pacedByDisplay = paced_by_display;
    OpenQueue(Sound_Queue::SizesFor(latency_ms, paced_by_display));
    // Muted (fast-forward) when called, the hook stays off until it ends.
    if (hook != ToQueue) Host::outputSamples = hook;
    return soundQueue;
}
