// The commands the menus, the tool strip and the options window issue, as a
// table of functions. The program fills it with the emulator's functions
// (DefaultActions); the program tests put recorders in their place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Shell {

struct Actions {
    // Emulator state and commands.
    std::function<bool()> isLoaded;
    std::function<void()> save, load, reset, playerPause, eject;
    std::function<void(const std::string&)> showMessage;
    std::function<void(bool)> adjustVolume;
    // Screen switches; each returns its new state.
    std::function<bool()> toggleDisplayFPS, toggleDrawScanlines, toggleAllowNonIntegerScaling;
    // Opens or closes the debugger window; whether it is open now.
    std::function<bool()> toggleDebugger;
    // Opens or closes the Cheats window; whether it is open now.
    std::function<bool()> toggleCheats;
    // Opens or closes the save-state slots window; whether it is open now.
    std::function<bool()> toggleSlots;
    std::function<bool()> toggleHighlightSprites, toggleDisableBackground, toggleDisableSpriteOffset;
    std::function<bool()> toggleFillSprites, toggleRandomizeColor;
    std::function<void(bool)> toggleNametableViewer, togglePatternTableViewer;
    std::function<void(double)> adjustSpeed;
    std::function<void(int32_t)> setPalette;
    std::function<bool()> toggleMuteAudio;
    std::function<bool(int32_t)> toggleOneChannel;
    // Input configuration.
    std::function<void(int32_t mode, int32_t player)> setRecordMode;
    std::function<bool()> isRecordingInput;
    std::function<std::string()> getCurrentRecording;
    std::function<void(const uint8_t*)> assignPlayerInput;
    std::function<void()> defaultAll, saveConfig;
    // The controls window's own: whether a player has a joystick, one input
    // recorded alone, which one is (-1: none), and an input's binding now.
    std::function<bool(int32_t player)> hasJoystick;
    std::function<void(int32_t mode, int32_t player, int32_t input)> recordOne;
    std::function<int32_t()> recordingOne;
    std::function<std::string(int32_t mode, int32_t player, int32_t input)> bindingName;
    // The shell's own operations the menus call.
    std::function<void()> openROM, spawnOptionsWindow, closeEmulator, adjustGameWindow;
    std::function<bool()> setScreenFilter;
    // Recordings of play: start or stop one, play the newest of the game.
    std::function<void()> toggleRecording, playRecording;
    // Starts the game at this place of the recent games (0: the last one).
    std::function<void(int32_t)> openRecentGame;
    // The program's own options: the options window, a pacing choice made in
    // the Latency menu (to be remembered).
    std::function<void()> spawnSettingsWindow, pacingChanged;
    // Viewer windows: is it open, open it, close it (0 nametable, 1 pattern table).
    std::function<bool(int)> viewerOpen;
    std::function<void(int)> spawnViewer, destroyViewer;
};

// The emulator's functions and the shell's operations.
Actions DefaultActions();
Actions& CurrentActions();

}  // namespace Shell
