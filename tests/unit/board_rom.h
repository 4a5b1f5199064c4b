// An iNES image built in memory for the board tests, and the machine powered
// on with it. Every 8 KB PRG page is filled with its page number and every
// 1 KB CHR page with its page number, so a read tells which page a window
// shows. The last 256 bytes of PRG hold a small default program: reset jumps
// to itself, NMI and IRQ return at once.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "unit/helpers.h"

namespace BoardRom {

constexpr uint16_t kResetLoop = 0xFF00;  // JMP $FF00
constexpr uint16_t kNmi = 0xFF10;        // RTI
constexpr uint16_t kIrq = 0xFF20;        // RTI

inline std::vector<uint8_t> Make(int mapper, int prg16k, int chr8k, uint8_t flags6 = 0) {
    const size_t prgSize = size_t(prg16k) * 16384, chrSize = size_t(chr8k) * 8192;
    std::vector<uint8_t> image(16 + prgSize + chrSize);
    std::memcpy(image.data(), "NES\x1A", 4);
    image[4] = uint8_t(prg16k);
    image[5] = uint8_t(chr8k);
    image[6] = uint8_t((mapper & 0x0F) << 4 | (flags6 & 0x0F));
    image[7] = uint8_t(mapper & 0xF0);
    for (size_t i = 0; i < prgSize; i++) image[16 + i] = uint8_t(i / 8192);
    for (size_t i = 0; i < chrSize; i++) image[16 + prgSize + i] = uint8_t(i / 1024);
    uint8_t* top = image.data() + 16 + prgSize - 0x100;  // $FF00 in the last page
    const uint8_t code[] = {0x4C, 0x00, 0xFF};
    std::memcpy(top, code, sizeof code);
    top[0x10] = 0x40;
    top[0x20] = 0x40;
    uint8_t* vectors = image.data() + 16 + prgSize - 6;
    const uint16_t v[3] = {kNmi, kResetLoop, kIrq};
    for (int i = 0; i < 3; i++) {
        vectors[2 * i] = uint8_t(v[i]);
        vectors[2 * i + 1] = uint8_t(v[i] >> 8);
    }
    return image;
}

// Places code in the last PRG page at `address` ($E000-$FFF9).
inline void Code(std::vector<uint8_t>& image, uint16_t address, const std::vector<uint8_t>& bytes) {
    const size_t prgSize = size_t(image[4]) * 16384;
    std::memcpy(image.data() + 16 + prgSize - 0x2000 + (address - 0xE000), bytes.data(), bytes.size());
}

inline void SetReset(std::vector<uint8_t>& image, uint16_t address) {
    const size_t prgSize = size_t(image[4]) * 16384;
    image[16 + prgSize - 4] = uint8_t(address);
    image[16 + prgSize - 3] = uint8_t(address >> 8);
}

// Loads the image as the current board and powers the machine on.
template <class Board = Mapper>
Board* Insert(std::vector<uint8_t> image) {
    std::string reason;
    if (!Cartridge::LoadImage(std::move(image), "board_test.nes", reason)) return nullptr;
    Console::PowerOn();
    return dynamic_cast<Board*>(Cartridge::GetMapper());
}

// One CPU cycle of the frame loop: three dots, the CPU, the board, the polls.
inline void Cycle() { testing_rom::Cycles(1); }

}  // namespace BoardRom
