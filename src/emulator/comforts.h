// What players expect of a desktop emulator beyond the console's own
// commands: battery saves, numbered save-state slots, fast-forward,
// screenshots, and the folder the program keeps its files in.
#pragma once

#include <cstdint>
#include <string>

namespace Emulator {

// ---- Battery saves (battery_save.cpp) -----------------------------------

// Savestates/GAME.sav of the current game.
std::string BatteryPath();
// Right after a game's board is made, before its first instruction: reads
// its battery file, saying on screen when the file is refused.
void AttachBattery();
// Writes the battery file if the game changed its memory (eject, another
// game, exit); says so on screen when the write fails.
void SaveBattery();
// Once per main-loop pass: the timed write of the battery file.
void TickBattery();

// ---- Save-state slots (slots.cpp) ---------------------------------------

inline constexpr int32_t kSaveSlots = 10;
// The chosen slot, 0 at start: slot 0 is GAME.quilsav, slot n GAME.n.quilsav.
int32_t GetSaveSlot();
// One slot down (-1) or up (+1), kept within 0-9, with the message "SLOT n".
void ChangeSaveSlot(int32_t step);
void SetSaveSlot(int32_t slot);
std::string SaveSlotPath(int32_t slot);

// ---- The frame step and fast-forward (frame_step.cpp) -------------------

// Held or not, every pass (the Tab key).
void SetFastForward(bool held);
bool IsFastForwarding();
// The main loop's frame step, when a game runs and is not paused: one frame
// at the chosen speed, or while fast-forwarding as many frames as fit in a
// pass, with only the last picture shown and the sound muted.
void RunFrames();
// Frames the last RunFrames ran (0 while paused or without a game).
int32_t FramesLastPass();
// Keeps a finished picture (NewFrame's first step); false when it is not
// to be uploaded (a frame skipped while fast-forwarding).
bool KeepFrame(const uint32_t* pixels);
// The last picture the PPU finished (256 x 240 colour values).
const uint32_t* LastFrame();

// ---- Screenshots (screenshot.cpp) ---------------------------------------

// Screenshots/GAME-YYYYMMDD-HHMMSS.png of the picture as the console made it
// (colour set applied, no scanlines); the path written, or empty.
std::string SaveScreenshot();
void TakeScreenshot();  // SaveScreenshot with its message

// ---- The program's folders (data_folder.cpp) ----------------------------

// Where Savestates/, Config/ and Screenshots/ go: the working directory
// unless set (the desktop entry passes its own). Set before Setup.
void SetDataFolder(const std::string& folder);
const std::string& GetDataFolder();
std::string GetScreenshotPath();

}  // namespace Emulator
