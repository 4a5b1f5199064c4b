#include "apu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cpu.h"
#include "host.h"

namespace APU {

Nes_Apu kestrelAPU;
Blip_Buffer buffer;
int16_t outBuf[kBlockSize] = {};
bool bMuteAudio = false;
bool muteChannelList[kChannelCount] = {};
float gameVolume = 1.0f;

void Init() {
    buffer.sample_rate(kSampleRate, 0);
    buffer.clock_rate(kClockRate);
    kestrelAPU.output(&buffer);
    kestrelAPU.dmc_reader(DMCRead, nullptr);
    SetVolume(0.5f);
}

void Reset() {
    kestrelAPU.reset(false, 0);
    buffer.clear(true);
}

void RunFrame(int32_t length) {
    kestrelAPU.end_frame(length);
    buffer.end_frame(length);
    if (buffer.samples_avail() >= kBlockSize) {
        long count = buffer.read_samples(outBuf, kBlockSize, false);
        OutputSamples(outBuf, unsigned(count));
    }
}

uint8_t write8(int32_t elapsed, uint16_t address, uint8_t val) {
    kestrelAPU.write_register(elapsed, address, val);
    return val;
}

uint8_t read8(int32_t elapsed) { return uint8_t(kestrelAPU.read_status(elapsed)); }

int DMCRead(void*, unsigned address) { return CPU::ReadMemory(uint16_t(address)); }

void OutputSamples(const int16_t* samples, unsigned count) { Host::OutputSamples(samples, count); }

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
