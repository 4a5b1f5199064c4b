#include "core/apu/apu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/cart/board.h"
#include "core/cart/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/machine/host.h"

namespace APU {

Nes_Apu kestrelAPU;
Blip_Buffer buffer;
int16_t outBuf[kBlockSize] = {};
bool bMuteAudio = false;
bool muteChannelList[kChannelCount] = {};
float gameVolume = 1.0f;

namespace {
// The frame driver starts each frame's time stamps at the previous frame's
// overshoot (the clocks its last instruction ran past the budget). That
// overshoot is the same clocks the generator already ran at the end of the
// last frame, so it is taken off every stamp of the new frame: the
// generator's clock then runs in step with the CPU's across frames, as the
// frame counter's timing needs.
constexpr int32_t kFrameBudget = int32_t(CPU::kFrameCycles);
int32_t carry = 0;

float fadeLevel = 1.0f, fadeApplied = 1.0f;

// Scales a block from the level the last block ended at to the one asked for.
void ApplyFade(int16_t* samples, long count) {
    if (fadeLevel == 1.0f && fadeApplied == 1.0f) return;
    for (long i = 0; i < count; i++) {
        const float level = fadeApplied + (fadeLevel - fadeApplied) * float(i + 1) / float(count);
        samples[i] = int16_t(float(samples[i]) * level);
    }
    fadeApplied = fadeLevel;
}
long blockSize = kBlockSize;
}  // namespace

void SetFadeLevel(float level) { fadeLevel = level >= 0.0f ? std::min(level, 1.0f) : 0.0f; }

void Init() {
    buffer.sample_rate(kSampleRate, 0);
    buffer.clock_rate(kClockRate);
    kestrelAPU.output(&buffer);
    kestrelAPU.dmc_reader(DMCRead, nullptr);
    SetVolume(0.5f);
}

void Reset() {
    carry = 0;
    kestrelAPU.reset(false, 0);
    buffer.clear(true);
}

void RunFrame(int32_t length) {
    const int32_t end = length - carry;
    kestrelAPU.end_frame(end);
    buffer.end_frame(end);
    carry = std::max(0, length - kFrameBudget);
    if (buffer.samples_avail() >= blockSize) {
        long count = buffer.read_samples(outBuf, kBlockSize, false);
        ApplyFade(outBuf, count);
        OutputSamples(outBuf, unsigned(count));
    }
}

uint8_t write8(int32_t elapsed, uint16_t address, uint8_t val) {
    kestrelAPU.write_register(elapsed - carry, address, val);
    return val;
}

int32_t SoundTimeNow() { return CPU::elapsed() - carry; }

uint8_t read8(int32_t elapsed) { return uint8_t(kestrelAPU.read_status(elapsed - carry)); }

int DMCRead(void*, unsigned address) { return CPU::ReadMemory(uint16_t(address)); }

void OutputSamples(const int16_t* samples, unsigned count) { Host::OutputSamples(samples, count); }

void KeepSoundState(SoundState& state) {
    state.generator = kestrelAPU;
    state.samples = buffer;  // the vector's storage is reused after the first keep
    state.carry = carry;
    state.chip.clear();
    if (Mapper* board = Cartridge::GetMapper())
        if (SoundChip* chip = board->Sound()) chip->Save(state.chip);
}

void RestoreSoundState(const SoundState& state) {
    kestrelAPU = state.generator;
    buffer = state.samples;
    carry = state.carry;
    if (Mapper* board = Cartridge::GetMapper())
        if (SoundChip* chip = board->Sound(); chip && !state.chip.empty()) chip->Load(state.chip.data(), state.chip.size());
}

void SetBlockSize(long samples) { blockSize = std::clamp(samples, 1L, kBlockSize); }

bool ToggleMuteAudio() {
    bMuteAudio = !bMuteAudio;
    kestrelAPU.volume(bMuteAudio ? 0.0 : gameVolume);
    return bMuteAudio;
}

bool ToggleOneChannel(int channel) {
    if (channel < 0 || channel >= kChannelCount) return false;
    muteChannelList[channel] = !muteChannelList[channel];
    kestrelAPU.mutechannels(muteChannelList);
    return muteChannelList[channel];
}

namespace {
float ClampVolume(double v) { return v >= 0.0 ? float(std::min(v, 1.0)) : 0.0f; }  // NaN to 0
}  // namespace

void AdjustVolume(float adjust) {
    gameVolume = ClampVolume(double(gameVolume) + double(adjust));
    kestrelAPU.volume(gameVolume);
}

void SetVolume(float newVolume) {
    if (bMuteAudio) return;
    gameVolume = ClampVolume(newVolume);
    kestrelAPU.volume(gameVolume);
}

std::string PrintVolume() {
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(gameVolume));
    // Two decimals, cut rather than rounded.
    if (char* dot = std::strchr(text, '.')) dot[3] = '\0';
    return std::string("Vol: ") + text;
}

}  // namespace APU
