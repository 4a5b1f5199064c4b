#include "emulator/emulator.h"

#include <sys/stat.h>

#include "core/apu.h"
#include "core/cartridge.h"
#include "core/console.h"
#include "core/cpu.h"
#include "core/host.h"
#include "core/palette.h"
#include "core/ppu.h"
#include "emulator/dev.h"
#include "emulator/files.h"
#include "emulator/files_config.h"
#include "emulator/joypad_input.h"
#include "emulator/resources.h"
#include "emulator/sound_queue.h"
#include "version.h"

namespace Emulator {

bool romLoaded = false;
bool displayError = false;
bool emulatorPlayerPaused = false;
bool emulatorRewindPaused = false;
bool emulatorExit = false;
int32_t emulatorFrameCount = 0;
std::string saveFolderPath;
std::string configFolderPath;
std::string resourcesFolderPath;

namespace {

void HostMessage(const char* text) { ShowMessage(text); }
uint32_t HostFrameCount() { return uint32_t(emulatorFrameCount); }

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

void Setup(SDL_Renderer* renderer) {
    Host::newFrame = NewFrame;
    Host::newDebugFrame = NewDebugFrame;
    Host::showMessage = HostMessage;
    Host::frameCount = HostFrameCount;

    SetDirectories();
    Initialize(renderer);
    LoadResources(renderer);
    Joypad::InitJoysticks();
    Palette::GeneratePalette();
    APU::Init();
    SetupText();
    GetMessage()->renderer = renderer;
    Dev::SetupText(renderer);
    // The audio device, once the messages can be shown: without a device
    // the queue says so on screen and drops the samples.
    StartSoundOutput();
}

void SetDirectories() {
    Files::CheckDirectory(saveFolderPath, "/Savestates/");
    Files::CheckDirectory(configFolderPath, "/Config/");
    Files::CheckDirectory(resourcesFolderPath, "/Resources/");
    Files::SetSaveDirectory(saveFolderPath);
    // Started from another folder: use the resources installed with the program.
    if (!FileExists(resourcesFolderPath + "Sans.ttf")) {
        std::string beside = Files::GetProgramFolder();
        if (!beside.empty() && FileExists(beside + "Resources/Sans.ttf")) resourcesFolderPath = beside + "Resources/";
    }
}

std::string GetSavePath() { return saveFolderPath; }
std::string GetConfigPath() { return configFolderPath; }
std::string GetResourcesPath() { return resourcesFolderPath; }

bool RunGame(const char* romPath) {
    bool loaded = Cartridge::LoadROM(romPath);
    if (loaded) {
        PowerOn();
    } else {
        displayError = true;
        romLoaded = false;
    }
    return loaded;
}

void PowerOn() {
    displayError = false;
    emulatorPlayerPaused = false;
    emulatorRewindPaused = false;
    romLoaded = true;
    Reset();
}

void Reset() {
    Console::PowerOn();
    ResetRewind();
}

void Eject() {
    if (!romLoaded) return;
    ShowMessage("EJECTED");
    romLoaded = false;
}

void PlayerPause() {
    emulatorPlayerPaused = !emulatorPlayerPaused;
    if (emulatorPlayerPaused) ShowMessage("PAUSED");
}

void RewindPause(bool paused) { emulatorRewindPaused = paused; }
bool IsPaused() { return emulatorPlayerPaused || emulatorRewindPaused; }
bool IsPlayerPaused() { return emulatorPlayerPaused; }
void SetLoaded(bool loaded) { romLoaded = loaded; }
bool IsLoaded() { return romLoaded; }
void ShutDown() { emulatorExit = true; }
bool ToExit() { return emulatorExit; }

// A failed save or load says so; the game and the old file stay as they were.
void Save() { ShowMessage(Cartridge::CreateSaveState(0) ? "SAVED" : "SAVE FAILED"); }

void Load() { ShowMessage(Cartridge::LoadSaveState(0) ? "LOADED" : "LOAD FAILED"); }

void Update() {
    UpdateFrameCount();
    if (IsLoaded()) UpdateRewind();
}

void UpdateFrameCount() { emulatorFrameCount++; }

int32_t GetFrameCount(int32_t slice) {
    if (slice == 0) slice = 1;
    return emulatorFrameCount / slice;
}

void AdjustVolume(bool louder) {
    APU::AdjustVolume(louder ? 0.1f : -0.1f);
    ShowMessage(APU::PrintVolume());
}

std::string GetVersionNumber() { return QUILLMOTH_VERSION; }
std::string GetEmulatorTitle() { return QUILLMOTH_TITLE; }

}  // namespace Emulator
