// Hot reload: the desktop program watches the game's ROM file and, when it
// has been rebuilt, starts the new one in its place. A file is taken only
// once it is whole (a header Quillmoth can load and every byte it declares)
// and has stayed unchanged for a moment, so a build still writing it, or a
// copy coming in pieces, never replaces the running game.
#pragma once

#include <cstdint>
#include <string>

namespace Emulator {

// What a reload keeps of the running game.
enum class ReloadKeeps {
    NOTHING,  // power on afresh; the battery RAM starts clear (its file is left as it was)
    BATTERY,  // power on afresh with the battery RAM as it was
    STATE,    // the whole machine (RAM, registers, board) when board and sizes match; else BATTERY
};

void SetHotReload(bool on);
bool HotReloadOn();
void SetReloadKeeps(ReloadKeeps keeps);
ReloadKeeps GetReloadKeeps();

// The game now running came from `path`: watch it (empty: watch nothing).
void WatchRom(const std::string& path);
const std::string& WatchedRom();
// Once per main-loop pass with a millisecond clock: looks at the file every
// kReloadPoll ms and reloads once it changed and has been whole and still
// for kReloadQuiet ms. A file that stays unusable for kReloadComplain ms is
// named on screen once ("ROM NOT RELOADED: ..."); the game keeps running.
void TickHotReload(uint32_t nowMs);
// Called after each reload with the path (the desktop program reloads the
// game's symbols and breakpoints).
void SetReloadedHook(void (*hook)(const std::string& path));

inline constexpr uint32_t kReloadPoll = 100;
inline constexpr uint32_t kReloadQuiet = 300;
inline constexpr uint32_t kReloadComplain = 2000;

}  // namespace Emulator
