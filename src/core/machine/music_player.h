// The music file player: loads an NSF or NSFe file into the slot (the board
// of boards/nsf), chooses its track, and keeps the track's time: with a
// length from the file, the track fades out over its fade (1 s when the
// file gives a length but no fade) and the next one starts; after the last
// track of the play order comes the first. Without a length a track plays
// on. The play order is the file's playlist, or every track in turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class NsfBoard;

namespace MusicPlayer {

inline constexpr int32_t kDefaultFadeMs = 1000;

// Whether a file is to be read as a music file (by its signature).
bool IsMusicFile(const std::vector<uint8_t>& file);
// Reads the file and, when it can be played, puts its board in the slot at
// its first track; romPath gives the name. A file that cannot be played
// changes nothing; `reason` says why.
bool Load(const std::vector<uint8_t>& file, const char* romPath, std::string& reason);
// The slot's music board, or null when it holds a cartridge (or nothing).
NsfBoard* Board();
inline bool Active() { return Board() != nullptr; }

// The place in the play order (0-based) and the number of places.
int Position();
int Count();
// Chooses the track at that place (wrapping around the order) for the next
// power-on; Play also powers on, which starts it.
void Select(int position);
void Play(int position);
void Next();
void Previous();
void Restart();
// After every frame: the fade, and the next track once a track has ended.
void AfterFrame();

struct Status {
    std::string title, artist, copyright;
    std::string label;    // the track's name, when the file has one
    int number = 0;       // 1-based place in the play order
    int count = 0;
    double seconds = 0;   // played since the track started
    double length = -1;   // seconds before the fade, or negative for none
    uint8_t missingChips = 0;  // expansion chips the file names that play nothing here
};
Status Now();

}  // namespace MusicPlayer
