// The game's cheat codes as the player keeps them: Config/GAME.cheats, one
// code a line ("on CODE" or "off CODE"), read when the game starts and
// rewritten (atomically) whenever the list changes. The enabled codes are the
// ones the console applies (core/machine/cheats.h); with none enabled the
// console runs exactly as without cheats.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/machine/cheats.h"

namespace Emulator {

struct Cheat {
    std::string text;  // as entered, upper case
    bool on = true;
    Cheats::Code code;
};

const std::vector<Cheat>& CheatList();
// Config/GAME.cheats of the game in the console.
std::string CheatFilePath();
// The game's list from its file (none: empty). A line that is not a code is
// named on standard error and kept in the file as it is.
void LoadCheats();
// The list is emptied and nothing is applied (a game ejected).
void ClearCheats();
// Adds an enabled code; false with the reason in `error` for text that is
// not a code, or a code the list has already.
bool AddCheat(const std::string& text, std::string& error);
void SetCheatOn(size_t index, bool on);
void RemoveCheat(size_t index);

}  // namespace Emulator
