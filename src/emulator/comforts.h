// What players expect of a desktop emulator beyond the console's own
// commands: battery saves, numbered save-state slots, fast-forward,
// screenshots, and the folder the program keeps its files in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// The slot's picture, beside its state file (never inside the record).
std::string SlotPicturePath(int32_t slot);
// After the slot's state was saved: the last picture shown and the moment,
// written beside it. False when the picture could not be written (then no
// older picture is left there either).
bool SaveSlotPicture(int32_t slot);
// What the slots window shows of one slot: nothing when it has no state
// file; else the time it was saved and its picture (256 x 240 colour values),
// the picture left empty when its file is missing or damaged and the time
// then taken from the state file.
struct SlotView {
    bool used = false;
    std::string time;
    std::vector<uint32_t> pixels;
};
SlotView ReadSlot(int32_t slot);
// F6 and F7 ask for the slots window besides choosing; the shell takes the
// request once.
void AskForSlots();
bool TakeSlotsAsked();
// Counts the pictures saved, so that a window showing them knows to look again.
uint32_t SlotsSavedCount();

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
// Frame advance (F3): while the player has paused, the next RunFrames runs
// one frame and the game stays paused; otherwise nothing.
void FrameAdvance();
// Paused and stepped with frame advance since: the picture is shown as it
// is, not dimmed, so that each step can be seen.
bool SteppingFrames();
// Frames run since the last call (the frame-rate display's count).
int32_t TakeFramesRun();
// Run-ahead: frames looked ahead for each picture (0-4; 0 off).
void SetRunAhead(int32_t frames);
int32_t RunAheadFrames();
// Keeps a finished picture (NewFrame's first step); false when it is not
// to be uploaded (a frame skipped while fast-forwarding).
bool KeepFrame(const uint32_t* pixels);
// The last picture the PPU finished (256 x 240 colour values).
const uint32_t* LastFrame();

// ---- Screenshots (screenshot.cpp) ---------------------------------------

// Screenshots/GAME-YYYYMMDD-HHMMSS.png of the last picture the console
// finished (colour set applied, no scanlines); a second one within the same
// second gets "-2", "-3", ... The path written, or empty when it failed.
std::string SaveScreenshot();
// F12 with a game loaded: SaveScreenshot, then "SCREENSHOT SAVED" (or
// "SCREENSHOT FAILED").
void TakeScreenshot();

// ---- The program's folders (data_folder.cpp) ----------------------------

// Where Savestates/, Config/, Resources/ and Screenshots/ go: the working
// directory unless a folder is set (the desktop entry passes one). Set it
// before Setup; it is created when missing.
void SetDataFolder(const std::string& folder);
const std::string& GetDataFolder();
// $XDG_DATA_HOME/quillmoth, or ~/.local/share/quillmoth when that is unset
// or not an absolute path; empty when neither can be known.
std::string UserDataFolder();
// The data folder (or working directory) followed by folderName, which
// begins with "/"; the folder is created when nothing exists there.
void CheckDataDirectory(std::string& path, const char* folderName);
// The screenshot folder, ending in "/" (made with the first screenshot).
std::string GetScreenshotPath();

}  // namespace Emulator
