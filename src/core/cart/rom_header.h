// The 16-byte header of a cartridge image, in its iNES and NES 2.0 forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Cartridge {

struct RomHeader {
    bool nes2 = false;        // byte 7 bits 2-3 = 2
    int mapper = 0;           // 0-255 (iNES), 0-4095 (NES 2.0)
    int submapper = 0;        // 0-15; always 0 for iNES
    uint32_t prgRomSize = 0;  // bytes
    uint32_t chrRomSize = 0;  // bytes; 0: the board has CHR RAM
    // Work RAM at $6000 as the header declares it, in bytes: volatile and
    // battery-backed (NVRAM). An iNES header gives only byte 8 (8 KB units,
    // 0 meaning 8 KB), counted as volatile unless the battery bit is set.
    uint32_t prgRamSize = 0;
    uint32_t prgNvramSize = 0;
    // CHR RAM as declared (NES 2.0) or 8 KB when an iNES image has no CHR ROM.
    uint32_t chrRamSize = 0;
    uint32_t chrNvramSize = 0;
    bool verticalMirroring = false;  // byte 6 bit 0
    bool battery = false;            // byte 6 bit 1: the board keeps memory without power
    bool trainer = false;            // byte 6 bit 2
    bool fourScreen = false;         // byte 6 bit 3
    // An iNES header (not NES 2.0) with bytes 12-15 not zero: bytes 7-15 hold
    // junk and were taken as zero, so the mapper number is byte 6's nibble
    // alone and byte 8 gives the usual 8 KB of PRG RAM.
    bool headerJunk = false;
    // The console the game was made for: NES 2.0's byte 12 bits 0-1, or an
    // iNES header's byte 9 bit 0 (set: PAL).
    enum Timing : uint8_t { TIMING_NTSC = 0, TIMING_PAL = 1, TIMING_MULTI = 2, TIMING_DENDY = 3 };
    Timing timing = TIMING_NTSC;

    // All PRG RAM, volatile and battery-backed.
    uint32_t WorkRamSize() const { return prgRamSize + prgNvramSize; }
    // The memories a board builds from the declared sizes are whole
    // kilobytes, the smallest bank, so two chips whose sizes add up to an odd
    // number of bytes (8 KB + 128) still fill whole pages (CHR RAM is rounded
    // in Mapper::UseChrRam, which every board's CHR RAM goes through).
    uint32_t WorkRamBytes() const { return WholeKilobytes(WorkRamSize()); }
    static uint32_t WholeKilobytes(uint32_t bytes) { return (bytes + 1023) & ~1023u; }
};

// Reads the header of an image of at least 16 bytes. False, with the reason,
// when a NES 2.0 header asks for what no board here can honour (a ROM size
// that is not a whole number of banks, a size beyond what a file can hold).
bool ReadHeader(const std::vector<uint8_t>& image, RomHeader& header, std::string& reason);

}  // namespace Cartridge
