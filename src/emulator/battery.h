// The battery save file: a game's battery-backed PRG RAM kept in a file of
// raw bytes, exactly the size of that memory (the layout other emulators
// write, so the files move between them).
//
// The file is read once, after the board is made and before the game's first
// instruction, and written whenever the memory has changed since the file
// last matched it: when the caller flushes (eject, another game, exit) and,
// through Tick, soon after the game stops changing it. Every write goes to a
// temporary file that is synced and renamed over the old one, so a crash at
// any moment leaves either the old file or the new one, never a mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Battery {

enum class Status {
    NONE,        // no battery, or a board without battery-backed memory: no file
    LOADED,      // the file was read into the memory
    FRESH,       // no file yet: the memory starts clear, the file comes with the first change
    WRONG_SIZE,  // the file is not the memory's size: not read, and never overwritten
    UNREADABLE,  // the file exists but cannot be read: likewise left alone
};

// Binds the current board's battery memory to `path` and reads the file into
// it. Forgets any earlier binding without writing it (Detach first).
Status Attach(const std::string& path);
// Writes the memory when it differs from the file and the file may be
// written; forgets the binding. Returns false only when a write failed.
bool Detach();
// Writes the memory now if it changed since the file last matched it.
// True when there was nothing to write or the write succeeded.
bool Flush();
// Called regularly with a millisecond clock. Writes once the memory has been
// still for a moment after a change, or after a few seconds of steady
// change, so that a crash loses seconds. False when a write failed.
bool Tick(uint32_t nowMs);
// The memory was replaced from outside the game (a save state was loaded):
// take its contents as matching the file, which keeps what it holds until
// the game itself writes.
void Rebase();

bool Attached();
const std::string& Path();
// How many times the file has been written since Attach (for tests).
int WriteCount();

// Timing of Tick, in milliseconds.
inline constexpr uint32_t kCheckInterval = 500;
inline constexpr uint32_t kLongestDelay = 3000;

}  // namespace Battery
