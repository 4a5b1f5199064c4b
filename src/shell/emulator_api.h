// What the shell calls in the emulator layer and the console, in one place.
//
// When the emulator layer is not in the tree, the functions are declared
// here and emulator_standin.cpp provides a small stand-in for them.
#pragma once

#include <cstdint>
#include <string>

#include "core/apu.h"
#include "core/cpu.h"
#include "core/palette.h"
#include "core/ppu.h"

#if !defined(QUILLMOTH_EMULATOR_STANDIN)
#include "emulator/dev.h"
#include "emulator/emulator.h"
#include "emulator/joypad_input.h"
#else
struct SDL_Renderer;
union SDL_Event;

namespace Emulator {
void Setup(SDL_Renderer* renderer);
bool RunGame(const char* romPath);
bool IsLoaded();
bool IsPaused();
void Update();
bool ToExit();
void ShutDown();
std::string GetEmulatorTitle();
void RenderScreen(SDL_Renderer* renderer, SDL_Renderer* ntRenderer, SDL_Renderer* ptRenderer);
void DebugInitialize(SDL_Renderer* renderer, int32_t windowType);
bool ToggleScreenFilter();
bool IsNonIntegerScalingAllowed();
bool ToggleDrawScanlines();
bool ToggleAllowNonIntegerScaling();
void Save();
void Load();
void Reset();
void PlayerPause();
void Eject();
void AdjustVolume(bool louder);
void ShowMessage(const std::string& text);
}  // namespace Emulator

namespace APU {
bool ToggleMuteAudio();
bool ToggleOneChannel(int channel);
}  // namespace APU

namespace Joypad {
enum RecordMode : int32_t { RECORD_NONE = 0, RECORD_KEYBOARD = 1, RECORD_JOYPAD = 2 };
void SetupConfig();
void InitJoysticks();
uint8_t ProcessPlayerInput(const uint8_t* state);
void HandleJoystickEvent(const SDL_Event& event);
void SetRecordMode(RecordMode mode, int32_t player);
bool IsRecordingInput();
std::string GetCurrentRecording();
void AssignPlayerInput(const uint8_t* state);
void DefaultAll();
void SaveConfig();
}  // namespace Joypad

namespace Dev {
void RunDevClock();
bool ToggleDisplayFPS();
}  // namespace Dev
#endif
