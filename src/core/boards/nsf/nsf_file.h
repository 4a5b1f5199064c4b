// Music files: the NSF file (a 128-byte header, then the program and its
// data, loaded into the cartridge space at a load address, optionally in
// 4 KB banks), in its version 1 and 2 headers, and the chunked NSFe file
// ("NSFE", then chunks of a 32-bit length, a four-letter name and the data).
//
// The reader checks every length and offset against the file before it
// reads; a file it cannot use is refused with the reason and nothing else
// happens. What it keeps of an NSFe file: INFO (addresses, region, chips,
// track count, first track), DATA (the program), BANK (the initial banks:
// the file is banked when it has one), RATE (the play periods), auth (title,
// artist, copyright, ripper), tlbl (track names), time and fade (track
// lengths in milliseconds, negative for none), plst (the play order), NEND
// (the end). Other chunks are skipped, except that a chunk whose name starts
// with a capital letter must be understood: an unknown one refuses the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Nsf {

// The expansion sound chips of the header's chip byte.
enum Chip : uint8_t {
    CHIP_VRC6 = 0x01,
    CHIP_VRC7 = 0x02,
    CHIP_FDS = 0x04,
    CHIP_MMC5 = 0x08,
    CHIP_N163 = 0x10,
    CHIP_5B = 0x20,
};

// The play periods the header gives when its own field is 0.
inline constexpr uint16_t kDefaultNtscSpeed = 16639;  // microseconds, about 60.1 Hz
inline constexpr uint16_t kDefaultPalSpeed = 19997;   // about 50.0 Hz

struct Track {
    std::string label;      // empty when the file names none
    int32_t lengthMs = -1;  // how long it plays before the fade; negative: on and on
    int32_t fadeMs = -1;    // the fade after it; negative: the player's choice
};

struct Music {
    bool extended = false;  // an NSFe file
    int version = 1;
    uint16_t loadAddress = 0, initAddress = 0, playAddress = 0;
    bool bankswitched = false;
    uint8_t banks[8] = {};  // the banks at $8000, $9000, ... $F000 when a track starts
    uint16_t ntscSpeed = kDefaultNtscSpeed, palSpeed = kDefaultPalSpeed;
    bool pal = false;   // the tune is timed for a PAL console
    bool dual = false;  // it plays on both (then it runs as NTSC here)
    uint8_t chips = 0;
    bool callsPlay = true;  // an NSF2 file may say that its init does all the work
    int firstTrack = 0;     // 0-based
    std::string title, artist, copyright, ripper;
    std::vector<Track> tracks;  // one per track
    std::vector<int> playOrder; // 0-based track numbers: the file's playlist, or all in order
    std::vector<uint8_t> data;  // the program and its data, from the load address on

    // Whether the tune runs with its PAL timing (X = 1, the PAL period).
    bool RunsPal() const { return pal && !dual; }
    uint16_t PlayPeriod() const { return RunsPal() ? palSpeed : ntscSpeed; }
};

// Whether a file starts as an NSF or NSFe file does (then it is read as one,
// and a fault in it is a damaged music file, not a damaged ROM).
bool IsMusicFile(const std::vector<uint8_t>& file);
// Reads a whole file. False, with the reason, when it cannot be played.
bool Parse(const std::vector<uint8_t>& file, Music& music, std::string& reason);

}  // namespace Nsf
