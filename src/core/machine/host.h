// The seam between the console and whatever runs it.
//
// The core never talks to a window, a sound device or a file. What it has to
// hand over (a finished picture, a viewer picture, an on-screen message,
// finished audio samples) and the one thing it asks for (the host's pass
// counter) go through these hooks. The desktop program wires them to the
// emulator layer; the headless runner and the tests wire them to buffers.
// Every hook may be left empty.
#pragma once

#include <cstdint>

namespace Host {

using FrameHook = void (*)(const uint32_t* pixels);
using DebugFrameHook = void (*)(const uint32_t* pixels, bool isNametable);
using MessageHook = void (*)(const char* text);
using CounterHook = uint32_t (*)();
using SamplesHook = void (*)(const int16_t* samples, unsigned count);

extern FrameHook newFrame;
extern DebugFrameHook newDebugFrame;
extern MessageHook showMessage;
extern CounterHook frameCount;
extern SamplesHook outputSamples;

void NewFrame(const uint32_t* pixels);
void NewDebugFrame(const uint32_t* pixels, bool isNametable);
void ShowMessage(const char* text);
// The host's pass counter divided by slice (slice 0 is taken as 1).
uint32_t GetFrameCount(uint32_t slice);
void OutputSamples(const int16_t* samples, unsigned count);

}  // namespace Host
