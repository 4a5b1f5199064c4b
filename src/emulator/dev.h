// Developer tools: the frame-rate display and the clock reading.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "emulator/emulator.h"

namespace Dev {

inline constexpr int kFrameRateSamples = 120;

extern bool bDisplayFPS;
extern uint32_t frameRateList[kFrameRateSamples];
extern uint8_t averageIter;
extern uint32_t previousTicks;
// What each sample of frameRateList was made of: its milliseconds and frames.
// The shown rate is their totals' quotient, so that an uneven pass (a quick
// one after a slow one) counts for the time it took, not as a rate.
extern uint32_t frameTimeList[kFrameRateSamples];
extern uint32_t frameCountList[kFrameRateSamples];

// Forgets every sample (the counter starts over from 0).
void ClearFrameRate();

// The frame-rate text draws on `renderer`, 6 x 12 cells from the top-left.
void SetupText(SDL_Renderer* renderer);
Emulator::DispMessage* GetMessage();
void ShowMessage(const std::string& text);
bool ToggleDisplayFPS();
// When set, the frame-rate line goes on with this text (the latency figure).
extern std::string (*frameRateSuffix)();
// Once per main-loop pass.
void RunDevClock();
// One frame-rate sample; `clock` reads the milliseconds (SDL_GetTicks).
void UpdateFrameRate(uint32_t (*clock)());
// Seconds since the media layer started.
float GetDeltaTime();

}  // namespace Dev
