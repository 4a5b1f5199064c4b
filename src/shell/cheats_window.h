// The Cheats window (OPTIONS > Cheats...): the game's codes, each with a box
// that enables or disables it and a button that removes it, and a line to
// type a new one (Game Genie letters, or AAAA:VV[:CC] in hex). The list is
// the emulator's (emulator/cheat_list.h), kept per game.
#pragma once

#include <string>

namespace Shell::CheatsWindow {

bool IsOpen();
void SetOpen(bool open);
// What the Add button does with the text typed: the code is added, or the
// reason it is not is shown under the line.
void Submit(const std::string& text);
// The last reason a code was refused ("" after one was taken).
const std::string& LastError();
// Draws the window inside the current Dear ImGui frame.
void Draw();

}  // namespace Shell::CheatsWindow
