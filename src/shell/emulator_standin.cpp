// A small stand-in for the emulator layer, used only while that layer is not
// in the tree: it runs a game and shows its picture, pauses (dimmed), resets,
// ejects and quits on Escape. No messages, sound, saving or rewind.
#include <SDL.h>

#include <cstring>

#include "core/cartridge.h"
#include "core/host.h"
#include "core/joypad.h"
#include "shell/emulator_api.h"

namespace {
SDL_Renderer* gameRenderer = nullptr;
SDL_Texture* gameTexture = nullptr;
SDL_Texture* viewerTexture[2] = {nullptr, nullptr};
bool loaded = false, paused = false, failed = false, toExit = false;
bool filtering = false, scanlines = false, nonInteger = false, fps = false;
int32_t frameCount = 0;
uint8_t previousKeys[SDL_NUM_SCANCODES];

void UploadFrame(const uint32_t* pixels) {
    if (gameTexture) SDL_UpdateTexture(gameTexture, nullptr, pixels, 256 * 4);
}
void UploadDebugFrame(const uint32_t* pixels, bool isNametable) {
    SDL_Texture* t = viewerTexture[isNametable ? 0 : 1];
    if (t) SDL_UpdateTexture(t, nullptr, pixels, isNametable ? 2048 : 1024);
}
uint32_t Passes() { return uint32_t(frameCount); }
}  // namespace

namespace Emulator {
void Setup(SDL_Renderer* renderer) {
    gameRenderer = renderer;
    gameTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 256, 240);
    Host::newFrame = UploadFrame;
    Host::newDebugFrame = UploadDebugFrame;
    Host::frameCount = Passes;
    Palette::GeneratePalette();
}
bool RunGame(const char* romPath) {
    if (Cartridge::LoadROM(romPath)) {
        failed = false;
        paused = false;
        loaded = true;
        Reset();
        return true;
    }
    failed = true;
    loaded = false;
    return false;
}
bool IsLoaded() { return loaded; }
bool IsPaused() { return paused; }
void Update() { ++frameCount; }
bool ToExit() { return toExit; }
void ShutDown() { toExit = true; }
std::string GetEmulatorTitle() { return "Quillmoth  2.5"; }
void RenderScreen(SDL_Renderer* renderer, SDL_Renderer* ntRenderer, SDL_Renderer* ptRenderer) {
    SDL_RenderClear(renderer);
    for (SDL_Renderer* r : {ntRenderer, ptRenderer})
        if (r) SDL_RenderClear(r);
    if (failed) {
        SDL_SetRenderDrawColor(renderer, 120, 0, 0, 255);
        SDL_Rect all{0, 0, 256, 240};
        SDL_RenderFillRect(renderer, &all);
        SDL_SetRenderDrawColor(renderer, 0, 72, 72, 255);
    } else if (loaded && gameTexture) {
        const Uint8 m = paused ? 32 : 255;
        SDL_SetTextureColorMod(gameTexture, m, m, paused ? 128 : 255);
        SDL_Rect all{0, 0, 256, 240};
        SDL_RenderCopy(renderer, gameTexture, nullptr, &all);
        if (ntRenderer && viewerTexture[0]) SDL_RenderCopy(ntRenderer, viewerTexture[0], nullptr, nullptr);
        if (ptRenderer && viewerTexture[1]) SDL_RenderCopy(ptRenderer, viewerTexture[1], nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
    for (SDL_Renderer* r : {ntRenderer, ptRenderer})
        if (r) SDL_RenderPresent(r);
}
void DebugInitialize(SDL_Renderer* renderer, int32_t windowType) {
    if (windowType == 1)
        viewerTexture[0] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 512, 480);
    if (windowType == 2)
        viewerTexture[1] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 256, 256);
}
bool ToggleScreenFilter() { return filtering = !filtering; }
bool IsNonIntegerScalingAllowed() { return nonInteger; }
bool ToggleDrawScanlines() { return scanlines = !scanlines; }
bool ToggleAllowNonIntegerScaling() { return nonInteger = !nonInteger; }
void Save() {}
void Load() {}
void Reset() {
    CPU::PowerOn();
    PPU::Reset();
    APU::Reset();
}
void PlayerPause() { paused = !paused; }
void Eject() { loaded = false; }
void AdjustVolume(bool) {}
void ShowMessage(const std::string&) {}
}  // namespace Emulator

namespace APU {
__attribute__((weak)) bool ToggleMuteAudio() {
    static bool muted = false;
    return muted = !muted;
}
__attribute__((weak)) bool ToggleOneChannel(int channel) {
    static bool off[5] = {};
    if (channel < 0 || channel > 4) return false;
    return off[channel] = !off[channel];
}
}  // namespace APU

namespace Joypad {
void SetupConfig() {}
void InitJoysticks() {}
void HandleJoystickEvent(const SDL_Event&) {}
uint8_t ProcessPlayerInput(const uint8_t* state) {
    auto pressed = [&](SDL_Scancode k) { return state[k] && !previousKeys[k]; };
    uint8_t bits = 0;
    const SDL_Scancode keys[8] = {SDL_SCANCODE_X, SDL_SCANCODE_Z, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_RETURN,
                                  SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT};
    for (int i = 0; i < 8; ++i)
        if (state[keys[i]]) bits |= uint8_t(1u << i);
    input[0] = bits;
    if (pressed(SDL_SCANCODE_ESCAPE)) {
        if (Emulator::IsLoaded()) Emulator::Eject();
        else Emulator::ShutDown();
    }
    if (pressed(SDL_SCANCODE_P) && Emulator::IsLoaded()) Emulator::PlayerPause();
    if (pressed(SDL_SCANCODE_F2) && Emulator::IsLoaded()) Emulator::Reset();
    std::memcpy(previousKeys, state, sizeof previousKeys);
    return bits;
}
void SetRecordMode(RecordMode, int32_t) {}
bool IsRecordingInput() { return false; }
std::string GetCurrentRecording() { return "Button: A"; }
void AssignPlayerInput(const uint8_t*) {}
void DefaultAll() {}
void SaveConfig() {}
}  // namespace Joypad

namespace Dev {
void RunDevClock() {}
bool ToggleDisplayFPS() { return fps = !fps; }
}  // namespace Dev
