// Files: ROM images, PNG pictures, and the compressed save-state file; and
// the cartridge's operations that reach them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Files {

// Every byte of the file, or false when it cannot be read.
bool ReadROMFile(const char* romPath, std::vector<uint8_t>& image);

// Why the last Cartridge::LoadROM failed; NONE after one that succeeded.
enum class RomFault { NONE, UNREADABLE, NOT_INES, NO_PROGRAM, TRUNCATED, BAD_HEADER, UNSUPPORTED_BOARD, BAD_MUSIC_FILE };
RomFault LastRomFault();

// The folder save states go to, ending in a separator (or empty for the
// working directory). The program sets it at start-up; it is not created here.
void SetSaveDirectory(const std::string& folder);
const std::string& GetSavePath();

// Save-state file: one zlib stream holding the machine record (the bytes of one CPU::SaveData)
// and, right after it, the record's extension (core/machine/record_extension.h:
// the board memory the record has no room for). The file is written beside
// the old one under a temporary name and renamed over it only when complete,
// so a failed write keeps the last good state.
bool CreateSaveState(const std::string& filePath);
// Loads a save-state file into the running machine. A file of an earlier
// build, whose stream is the record alone, loads as it always did. A file
// that cannot be read, is not one complete zlib stream, holds less than the
// record or more than a state of the running game can, has an extension this
// build cannot read (damaged, or of a newer version), or a record or
// extension the machine cannot take (CPU::CheckSaveData), or the state of
// another game (its identity is not the running game's), is refused and
// nothing changes; `reason` says why.
// With a music file playing, no state is written or read.
bool LoadSaveState(const std::string& filePath, std::string& reason);
inline constexpr const char* kNoMusicStates = "save states are not kept for music files";
bool LoadSaveState(const std::string& filePath);

}  // namespace Files

// The cartridge's file operations: the console itself has no files.
namespace Cartridge {

// Reads a ROM file and loads it (LoadImage), with the on-screen message for a
// file that cannot be read or is damaged.
bool LoadROM(const char* romPath);
// The game's one save-state file in the save folder, named after the game;
// the slot number does not enter the name.
bool CreateSaveState(int32_t slot);
bool LoadSaveState(int32_t slot);
// The same, saying why a state is refused.
bool LoadSaveState(int32_t slot, std::string& reason);

}  // namespace Cartridge
