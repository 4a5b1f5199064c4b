#include "core/machine/host.h"

namespace Host {

FrameHook newFrame = nullptr;
DebugFrameHook newDebugFrame = nullptr;
MessageHook showMessage = nullptr;
CounterHook frameCount = nullptr;
SamplesHook outputSamples = nullptr;

void NewFrame(const uint32_t* pixels) {
    if (newFrame) newFrame(pixels);
}

void NewDebugFrame(const uint32_t* pixels, bool isNametable) {
    if (newDebugFrame) newDebugFrame(pixels, isNametable);
}

void ShowMessage(const char* text) {
    if (showMessage) showMessage(text);
}

uint32_t GetFrameCount(uint32_t slice) {
    uint32_t count = frameCount ? frameCount() : 0;
    return count / (slice ? slice : 1);
}

void OutputSamples(const int16_t* samples, unsigned count) {
    if (outputSamples) outputSamples(samples, count);
}

}  // namespace Host
