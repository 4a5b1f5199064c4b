#include "emulator/dev.h"

#include "emulator/comforts.h"

namespace Dev {

bool bDisplayFPS = false;
uint32_t frameRateList[kFrameRateSamples] = {};
uint8_t averageIter = 0;
uint32_t previousTicks = 0;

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

bool ToggleDisplayFPS() { return bDisplayFPS = !bDisplayFPS; }

void RunDevClock() { UpdateFrameRate(SDL_GetTicks); }

void UpdateFrameRate(uint32_t (*clock)()) {
    if (!bDisplayFPS) return;
    uint32_t ticks = clock();
    // Two samples in the same millisecond count as one millisecond apart.
    uint32_t elapsed = ticks - previousTicks;
    if (elapsed == 0) elapsed = 1;
    // While fast-forwarding a pass runs many frames: count frames, not passes.
    const float frames = Emulator::IsFastForwarding() ? float(Emulator::FramesLastPass()) : 1.0f;
    frameRateList[averageIter] = uint32_t(1000.0f * frames / float(elapsed));
    averageIter = uint8_t((averageIter + 1) % kFrameRateSamples);
    uint32_t sum = 0;
    for (uint32_t sample : frameRateList) sum += sample;
    ShowMessage("FPS: " + std::to_string(sum / kFrameRateSamples));
    previousTicks = clock();
}

float GetDeltaTime() { return float(SDL_GetTicks() / 1000.0); }

}  // namespace Dev
