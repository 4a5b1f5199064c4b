#include "core/cart/rom_header.h"

namespace Cartridge {

namespace {

constexpr uint64_t kLargestRom = 64u << 20;  // larger than any cartridge made
constexpr uint32_t kLargestRam = 1u << 20;

// A NES 2.0 ROM size: LSB byte and MSB nibble in units, or, with the MSB
// nibble at $F, the exponent-multiplier form 2^E * (2M + 1).
uint64_t RomSize(uint8_t lsb, uint8_t msbNibble, uint32_t unit) {
    if (msbNibble == 0x0F) {
        const unsigned exponent = lsb >> 2, multiplier = lsb & 3;
        if (exponent > 40) return UINT64_MAX;
        return (uint64_t(1) << exponent) * (multiplier * 2 + 1);
    }
    return (uint64_t(msbNibble) << 8 | lsb) * unit;
}

// A NES 2.0 RAM size: 0 for none, else 64 << shift bytes.
uint32_t RamSize(unsigned shift) { return shift ? 64u << shift : 0; }

}  // namespace

bool ReadHeader(const std::vector<uint8_t>& image, RomHeader& header, std::string& reason) {
    header = RomHeader{};
    const uint8_t* h = image.data();
    header.verticalMirroring = h[6] & 0x01;
    header.battery = h[6] & 0x02;
    header.trainer = h[6] & 0x04;
    header.fourScreen = h[6] & 0x08;
    header.nes2 = (h[7] & 0x0C) == 0x08;
    if (!header.nes2) {
        // Bytes 12-15 are unused in this form; text there ("DiskDude!" from
        // byte 7 on) was left by an old tool, and bytes 7-15 are read as zero.
        header.headerJunk = h[12] || h[13] || h[14] || h[15];
        const uint8_t byte7 = header.headerJunk ? 0 : h[7], byte8 = header.headerJunk ? 0 : h[8];
        header.mapper = (byte7 & 0xF0) | (h[6] >> 4);
        header.prgRomSize = uint32_t(h[4]) * 16384;
        header.chrRomSize = uint32_t(h[5]) * 8192;
        const uint32_t ram = byte8 ? uint32_t(byte8) * 8192 : 8192;
        (header.battery ? header.prgNvramSize : header.prgRamSize) = ram;
        header.chrRamSize = header.chrRomSize ? 0 : 8192;
        header.timing = !header.headerJunk && (h[9] & 0x01) ? RomHeader::TIMING_PAL : RomHeader::TIMING_NTSC;
        return true;
    }
    header.mapper = (h[8] & 0x0F) << 8 | (h[7] & 0xF0) | (h[6] >> 4);
    header.submapper = h[8] >> 4;
    const uint64_t prg = RomSize(h[4], h[9] & 0x0F, 16384);
    const uint64_t chr = RomSize(h[5], h[9] >> 4, 8192);
    if (prg > kLargestRom || chr > kLargestRom) {
        reason = "the NES 2.0 header declares a ROM larger than 64 MB";
        return false;
    }
    if (prg == 0 || prg % 8192) {
        reason = "the NES 2.0 header declares " + std::to_string(prg) +
                 " bytes of PRG ROM, not a whole number of 8 KB banks";
        return false;
    }
    if (chr % 1024) {
        reason = "the NES 2.0 header declares " + std::to_string(chr) +
                 " bytes of CHR ROM, not a whole number of 1 KB banks";
        return false;
    }
    header.prgRomSize = uint32_t(prg);
    header.chrRomSize = uint32_t(chr);
    header.prgRamSize = RamSize(h[10] & 0x0F);
    header.prgNvramSize = RamSize(h[10] >> 4);
    header.chrRamSize = RamSize(h[11] & 0x0F);
    header.chrNvramSize = RamSize(h[11] >> 4);
    header.timing = RomHeader::Timing(h[12] & 0x03);
    if (header.WorkRamSize() > kLargestRam || header.chrRamSize + header.chrNvramSize > kLargestRam) {
        reason = "the NES 2.0 header declares more than 1 MB of RAM";
        return false;
    }
    if (header.chrRomSize == 0 && header.chrRamSize + header.chrNvramSize == 0) {
        // No CHR memory at all cannot run; an image that says nothing gets
        // the usual 8 KB of CHR RAM.
        header.chrRamSize = 8192;
    }
    if (header.chrRamSize && header.chrRamSize < 1024) {
        reason = "the NES 2.0 header declares less than 1 KB of CHR RAM";
        return false;
    }
    return true;
}

}  // namespace Cartridge
