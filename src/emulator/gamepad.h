// Controllers SDL knows: when a player's joystick is a game controller in
// SDL's database (built in, SDL_GAMECONTROLLERCONFIG, or gamecontrollerdb.txt
// beside the program or in the data folder) and that player's joystick map
// is still the default, the default buttons follow the controller's layout:
// D-pad (or left stick) for the directions, A, B, Back for Select, Start,
// left shoulder to rewind, right shoulder for the next palette. A map the
// player recorded is read as recorded.
#pragma once

#include <cstdint>

#include "emulator/joypad_input.h"

namespace Joypad {

// Starts SDL's game-controller support and reads the extra mapping files.
void InitGamepads();
// Whether the player's joystick is read by its controller layout now.
bool UsesLayout(uint8_t player);
// 1 or 0 for the input read through the layout, or -1 when the layout does
// not apply (no controller, or a recorded map).
int LayoutInput(INPUT inputIndex, uint8_t player);
// The map is the default joystick map (the recording arrays aside).
bool IsDefaultJoypadMap(const InputConfig& map);

}  // namespace Joypad
