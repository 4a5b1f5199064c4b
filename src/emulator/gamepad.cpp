#include "emulator/gamepad.h"

#include <SDL.h>

#include "emulator/comforts.h"
#include "emulator/resources.h"

namespace Joypad {

namespace {

// The controller opened for a slot's joystick, known by the joystick's
// instance id (a pointer may be reused by the next device).
struct Pad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;
};
Pad pads[2];

int DeviceIndexOf(SDL_JoystickID id) {
    for (int device = 0; device < SDL_NumJoysticks(); device++)
        if (SDL_JoystickGetDeviceInstanceID(device) == id) return device;
    return -1;
}

SDL_GameController* ControllerFor(uint8_t player) {
    SDL_Joystick* joy = joystick[player];
    const SDL_JoystickID id = joy ? SDL_JoystickInstanceID(joy) : -1;
    Pad& pad = pads[player];
    if (pad.id == id) return pad.controller;
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    pad = Pad{id, nullptr};
    if (id < 0) return nullptr;
    const int device = DeviceIndexOf(id);
    if (device >= 0 && SDL_IsGameController(device)) pad.controller = SDL_GameControllerOpen(device);
    return pad.controller;
}

bool Button(SDL_GameController* pad, SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(pad, button) != 0;
}

bool StickPast(SDL_GameController* pad, SDL_GameControllerAxis axis, int direction) {
    const int v = SDL_GameControllerGetAxis(pad, axis);
    return direction < 0 ? v < -kAxisThreshold : v > kAxisThreshold;
}

bool ReadLayout(SDL_GameController* pad, INPUT input) {
    switch (input) {
        case INPUT_A: return Button(pad, SDL_CONTROLLER_BUTTON_A);
        case INPUT_B: return Button(pad, SDL_CONTROLLER_BUTTON_B);
        case INPUT_SELECT: return Button(pad, SDL_CONTROLLER_BUTTON_BACK);
        case INPUT_START: return Button(pad, SDL_CONTROLLER_BUTTON_START);
        case INPUT_UP:
            return Button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) || StickPast(pad, SDL_CONTROLLER_AXIS_LEFTY, -1);
        case INPUT_DOWN:
            return Button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) || StickPast(pad, SDL_CONTROLLER_AXIS_LEFTY, +1);
        case INPUT_LEFT:
            return Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) || StickPast(pad, SDL_CONTROLLER_AXIS_LEFTX, -1);
        case INPUT_RIGHT:
            return Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || StickPast(pad, SDL_CONTROLLER_AXIS_LEFTX, +1);
        case INPUT_REWIND: return Button(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        case INPUT_PALETTE: return Button(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    }
    return false;
}

void AddMappings(const std::string& folder) {
    if (folder.empty()) return;
    const std::string path = folder + "gamecontrollerdb.txt";
    if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb")) SDL_GameControllerAddMappingsFromRW(file, 1);
}

}  // namespace

void InitGamepads() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // The data folder's file comes last so that its mappings win.
    AddMappings(Files::GetProgramFolder());
    const std::string& data = Emulator::GetDataFolder();
    if (!data.empty()) AddMappings(data + "/");
}

bool IsDefaultJoypadMap(const InputConfig& map) {
    InputConfig defaults;
    defaults.DefaultJoypad();
    for (int i = 0; i < kInputCount; i++) {
        if (map.code[i] != defaults.code[i] || map.type[i] != defaults.type[i]) return false;
        if (map.type[i] == BIND_AXIS && map.dir[i] != defaults.dir[i]) return false;
    }
    return true;
}

bool UsesLayout(uint8_t player) {
    return player < 2 && joystick[player] && IsDefaultJoypadMap(joypad[player]) && ControllerFor(player);
}

int LayoutInput(INPUT inputIndex, uint8_t player) {
    if (!UsesLayout(player)) return -1;
    return ReadLayout(pads[player].controller, inputIndex) ? 1 : 0;
}

}  // namespace Joypad
