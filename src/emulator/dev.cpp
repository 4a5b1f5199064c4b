#include "emulator/dev.h"

#include "emulator/comforts.h"

namespace Dev {

bool bDisplayFPS = false;
uint32_t frameRateList[kFrameRateSamples] = {};
uint8_t averageIter = 0;
uint32_t previousTicks = 0;
uint32_t frameTimeList[kFrameRateSamples] = {};
uint32_t frameCountList[kFrameRateSamples] = {};

namespace {
Emulator::DispMessage fpsMessage;
}

void SetupText(SDL_Renderer* renderer) {
    fpsMessage.renderer = renderer;
    fpsMessage.fontSize = 12;
    fpsMessage.y = 0;
}

Emulator::DispMessage* GetMessage() { return &fpsMessage; }

void ShowMessage(const std::string& text) { fpsMessage.UpdateText(text); }

void ClearFrameRate() {
    for (int i = 0; i < kFrameRateSamples; i++) frameRateList[i] = frameTimeList[i] = frameCountList[i] = 0;
    averageIter = 0;
    Emulator::TakeFramesRun();
}

std::string (*frameRateSuffix)() = nullptr;

bool ToggleDisplayFPS() { return bDisplayFPS = !bDisplayFPS; }

void RunDevClock() { UpdateFrameRate(SDL_GetTicks); }

void UpdateFrameRate(uint32_t (*clock)()) {
    // With a game in, the frames it ran since the last sample: none while
    // paused, many a pass while fast-forwarding. Without one nothing is
    // emulated, and the passes of the program's own picture are counted.
    const int32_t ran = Emulator::TakeFramesRun();
    if (!bDisplayFPS) return;
    uint32_t ticks = clock();
    // Two samples in the same millisecond count as one millisecond apart.
    uint32_t elapsed = ticks - previousTicks;
    if (elapsed == 0) elapsed = 1;
    const uint32_t frames = Emulator::IsLoaded() ? uint32_t(ran) : 1u;
    frameRateList[averageIter] = uint32_t(1000.0f * float(frames) / float(elapsed));
    // A second or more without a pass (the counter was off, a dialog held
    // the loop) is no pass's time: it counts as a rate of 0, as it reads.
    const bool stood = elapsed >= 1000;
    frameTimeList[averageIter] = stood ? 0 : elapsed;
    frameCountList[averageIter] = stood ? 0 : frames;
    averageIter = uint8_t((averageIter + 1) % kFrameRateSamples);
    // Frames over time across the list. An average of the per-pass rates
    // would read high whenever passes are uneven: after a slow pass the
    // loop catches up with passes of a millisecond or two, each a "rate"
    // of 500 or more (67 shown at 60 for two seconds after fast-forward).
    // Slots not yet filled count as rates of 0, so the value still climbs
    // over the first 120 passes after switching on.
    uint64_t time = 0, count = 0;
    uint32_t filled = 0;
    for (int i = 0; i < kFrameRateSamples; i++) {
        time += frameTimeList[i];
        count += frameCountList[i];
        if (frameTimeList[i]) filled++;
    }
    const uint64_t average = time ? 1000 * count * filled / (time * kFrameRateSamples) : 0;
    ShowMessage("FPS: " + std::to_string(average) + (frameRateSuffix ? frameRateSuffix() : std::string()));
    // The next interval starts at this pass's reading: one taken after the
    // text is drawn would leave the drawing out of every interval and read
    // high (64-67 at 60 passes per second).
    previousTicks = ticks;
}

float GetDeltaTime() { return float(SDL_GetTicks() / 1000.0); }

}  // namespace Dev
