// The save-state slots window (F6/F7, or OPTIONS > "Save Slots..."): the ten
// slots, each with the picture and the time it was saved, or "Empty"; the
// chosen slot is marked, and clicking a slot chooses it. Each picture is a
// texture of the main window's renderer, made again when a slot is saved or
// another game comes in.
#pragma once

#include <string>

struct SDL_Renderer;

namespace Shell::SlotsWindow {

bool IsOpen();
void SetOpen(bool open);
// Reads the slots again (if they changed) and draws the window inside the
// current Dear ImGui frame.
void Draw(SDL_Renderer* renderer);
// What the window shows of a slot as it was last drawn: "Empty", or the time
// it was saved; and whether its picture is shown.
const std::string& Caption(int slot);
bool HasPicture(int slot);
// Frees the textures (before the renderer goes).
void Release();

}  // namespace Shell::SlotsWindow
