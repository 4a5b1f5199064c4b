// The audio front end: forwards the CPU's sound register accesses, with their
// time stamps, to the sound generator, closes each frame, hands finished
// samples on, and holds the user's volume and channel controls.
#pragma once

#include <cstdint>
#include <string>

#include "core/apu/blip_buffer.h"
#include "core/apu/nes_apu.h"

namespace APU {

// Channel order: 0 first pulse, 1 second pulse, 2 triangle, 3 noise, 4 DMC.
inline constexpr int kChannelCount = Nes_Apu::osc_count;
inline constexpr long kSampleRate = 96000;
inline constexpr long kClockRate = 1789773;
// Samples are handed on in blocks of this size.
inline constexpr long kBlockSize = 4096;

extern Nes_Apu kestrelAPU;
extern Blip_Buffer buffer;
extern int16_t outBuf[kBlockSize];
extern bool bMuteAudio;
extern bool muteChannelList[kChannelCount];
extern float gameVolume;

// Once at start-up: wires the generator to the sample buffer and the sample
// memory reader, volume 0.5. Opens no device: finished samples leave through
// Host::OutputSamples.
void Init();
// Console reset: the generator to its power-on state, pending samples
// dropped. Volume, mute and channel flags stay.
void Reset();
// Closes the frame of `length` clocks; hands on one block of samples when a
// whole block is ready.
void RunFrame(int32_t length);
uint8_t write8(int32_t elapsed, uint16_t address, uint8_t val);
uint8_t read8(int32_t elapsed);
// Sample memory for the DMC: the plain memory-map read, no CPU time.
int DMCRead(void* user, unsigned address);
void OutputSamples(const int16_t* samples, unsigned count);

bool ToggleMuteAudio();
// Disables or re-enables one channel (0..4); returns its new disable flag.
bool ToggleOneChannel(int channel);
void AdjustVolume(float adjust);
void SetVolume(float newVolume);
// "Vol: 0.50".
std::string PrintVolume();

}  // namespace APU
