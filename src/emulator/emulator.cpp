#include "emulator/emulator.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "core/apu/apu.h"
#include "core/cart/cartridge.h"
#include "core/machine/console.h"
#include "core/cpu/cpu.h"
#include "core/machine/host.h"
#include "core/machine/music_player.h"
#include "core/machine/record_extension.h"
#include "core/ppu/palette.h"
#include "core/ppu/ppu.h"
#include "emulator/battery.h"
#include "emulator/cheat_list.h"
#include "emulator/comforts.h"
#include "emulator/dev.h"
#include "emulator/file_io.h"
#include "emulator/files.h"
#include "emulator/files_config.h"
#include "emulator/gamepad.h"
#include "emulator/hot_reload.h"
#include "emulator/joypad_input.h"
#include "emulator/recording.h"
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

}  // namespace

void Setup(SDL_Renderer* renderer) {
    Host::newFrame = NewFrame;
    Host::newDebugFrame = NewDebugFrame;
    Host::showMessage = HostMessage;
    Host::frameCount = HostFrameCount;

    SetDirectories();
    Initialize(renderer);
    LoadResources(renderer);
    Joypad::InitGamepads();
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
    CheckDataDirectory(saveFolderPath, "/Savestates/");
    CheckDataDirectory(configFolderPath, "/Config/");
    CheckDataDirectory(resourcesFolderPath, "/Resources/");
    Files::SetSaveDirectory(saveFolderPath);
    // Started from another folder, or with a damaged font there: use the
    // first folder of the search order that has a usable one.
    const std::string font = Files::FindFont();
    if (!font.empty()) resourcesFolderPath = font.substr(0, font.size() - std::strlen("Sans.ttf"));
}

std::string GetSavePath() { return saveFolderPath; }
std::string GetConfigPath() { return configFolderPath; }
std::string GetResourcesPath() { return resourcesFolderPath; }

bool RunGame(const char* romPath) {
    SaveBattery();  // the game being replaced keeps what its battery held
    EndRecordingAndPlayback();
    bool loaded = Cartridge::LoadROM(romPath);
    if (loaded) {
        AttachBattery();
        LoadCheats();
        PowerOn();
        WatchRom(romPath);
    } else {
        displayError = true;
        romLoaded = false;
        ClearCheats();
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
    NoteRecordedPower();
    Console::PowerOn();
    ResetRewind();
}

void Eject() {
    if (!romLoaded) return;
    EndRecordingAndPlayback();
    ShowMessage("EJECTED");
    romLoaded = false;
    SaveBattery();
    ClearCheats();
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
// Slot 0 is the game's own save state; the others have files of their own.
void Save() {
    if (MusicPlayer::Active()) return ShowMessage("NO SAVE STATES FOR MUSIC");
    const int32_t slot = GetSaveSlot();
    const bool saved = slot == 0 ? Cartridge::CreateSaveState(0) : Files::CreateSaveState(SaveSlotPath(slot));
    // The picture is a comfort: the state stands without it.
    if (saved) SaveSlotPicture(slot);
    ShowMessage(saved ? "SAVED" : Files::FailureMessage("SAVE FAILED"));
}

// A loaded state brings its own PRG RAM: the battery file keeps what it holds
// until the game writes there again.
void Load() {
    if (MusicPlayer::Active()) return ShowMessage("NO SAVE STATES FOR MUSIC");
    const int32_t slot = GetSaveSlot();
    // An empty slot is no failure: it says so and changes nothing.
    std::error_code ec;
    if (!std::filesystem::exists(SaveSlotPath(slot), ec) && !ec) {
        ShowMessage("SLOT " + std::to_string(slot) + " IS EMPTY");
        return;
    }
    SaveBattery();
    EndRecordingAndPlayback();  // the loaded moment is not the recorded one
    std::string reason;
    const bool loaded =
        slot == 0 ? Cartridge::LoadSaveState(0, reason) : Files::LoadSaveState(SaveSlotPath(slot), reason);
    if (loaded) Battery::Rebase();
    // Another game's state says so; every other refusal is a damaged file.
    const bool anotherGame = reason.rfind(RecordExtension::kAnotherGame, 0) == 0;
    ShowMessage(loaded        ? "LOADED"
                : anotherGame ? "LOAD FAILED: " + std::string(RecordExtension::kAnotherGame)
                              : "LOAD FAILED");
}

void Update() {
    UpdateFrameCount();
    // A music file keeps no history: its track restarts in a moment.
    if (IsLoaded() && !MusicPlayer::Active()) UpdateRewind();
    TickBattery();
    TickHotReload(SDL_GetTicks());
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
