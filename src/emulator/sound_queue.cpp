#include "sound_queue.h"

#include <cstring>
#include <new>

#include "core/apu/apu.h"
#include "core/machine/host.h"

Sound_Queue::~Sound_Queue() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (free_sem_) SDL_DestroySemaphore(free_sem_);
    delete[] bufs_;
}

const char* Sound_Queue::init(long sample_rate, int chan_count) {
    bufs_ = new (std::nothrow) int16_t[size_t(buf_size) * buf_count]();
    if (!bufs_) return "Out of memory";
    // Counts the free buffers; one buffer is always being filled.
    free_sem_ = SDL_CreateSemaphore(buf_count - 1);
    if (!free_sem_) {
        const char* e = SDL_GetError();
        return e && *e ? e : "Couldn't create semaphore";
    }
    SDL_AudioSpec want{};
    want.freq = int(sample_rate);
    want.format = AUDIO_S16LSB;
    want.channels = Uint8(chan_count);
    want.samples = buf_size;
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

void Sound_Queue::write(const int16_t* samples, int count) {
    if (!device_ || !samples) return;  // no consumer: drop
    while (count > 0) {
        int n = buf_size - write_pos_;
        if (n > count) n = count;
        std::memcpy(Buffer(write_buf_) + write_pos_, samples, size_t(n) * sizeof *samples);
        samples += n;
        count -= n;
        write_pos_ += n;
        if (write_pos_ >= buf_size) {
            full_count_.fetch_add(1, std::memory_order_release);
            write_pos_ = 0;
            write_buf_ = (write_buf_ + 1) % buf_count;
            SDL_SemWait(free_sem_);
        }
    }
}

void Sound_Queue::FillBuffer(void* user, Uint8* out, int bytes) {
    auto* self = static_cast<Sound_Queue*>(user);
    // Once the queue has run dry (a pause, fast-forward's muting, a slow
    // pass), play again only when it is full: resumed from one buffer, the
    // queue would stay that close to empty and run dry again at the next
    // uneven pass, a crackle of short gaps.
    const int full = self->full_count_.load(std::memory_order_acquire);
    if (full == 0) self->starved_ = true;
    if (self->starved_ && full >= buf_count - 1) self->starved_ = false;
    auto* samples = reinterpret_cast<int16_t*>(out);
    const int count = bytes / int(sizeof(int16_t));
    if (!self->starved_) {
        const int have = int(buf_size * sizeof(int16_t));
        const int n = bytes < have ? bytes : have;
        std::memcpy(out, self->Buffer(self->read_buf_), size_t(n));
        if (n < bytes) std::memset(out + n, 0, size_t(bytes - n));
        self->read_buf_ = (self->read_buf_ + 1) % buf_count;
        self->full_count_.fetch_sub(1, std::memory_order_release);
        SDL_SemPost(self->free_sem_);
        if (self->silent_) FadeIn(samples, count);
        self->silent_ = false;
        self->last_ = count > 0 ? samples[count - 1] : 0;
    } else {
        std::memset(out, 0, size_t(bytes));
        if (!self->silent_) FadeOut(samples, count, self->last_);
        self->silent_ = true;
        self->last_ = 0;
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

void ToQueue(const int16_t* samples, unsigned count) { soundQueue->write(samples, int(count)); }

}  // namespace

Sound_Queue* StartSoundOutput() {
    if (!soundQueue) {
        soundQueue = new Sound_Queue;
        // The error text is not acted on beyond telling the user; write
        // drops samples when there is no device.
        if (soundQueue->init(APU::kSampleRate, 1)) Host::ShowMessage("NO SOUND DEVICE");
        Host::outputSamples = ToQueue;
    }
    return soundQueue;
}
