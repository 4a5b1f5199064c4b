// Builds small iNES images in memory and powers the console on with them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/apu/apu.h"
#include "core/cart/cartridge.h"
#include "core/machine/console.h"
#include "core/cpu/cpu.h"
#include "core/machine/host.h"
#include "core/ppu/ppu.h"

namespace testing_rom {

struct Rom {
    std::vector<uint8_t> image;

    // prgBanks of 16 KB, chrBanks of 8 KB (0: CHR RAM), mapper number, header byte 6 flags.
    explicit Rom(int prgBanks = 2, int chrBanks = 1, int mapper = 0, uint8_t flags6 = 0) {
        image.assign(16 + size_t(prgBanks) * 16384 + size_t(chrBanks) * 8192, 0);
        image[0] = 'N', image[1] = 'E', image[2] = 'S', image[3] = 0x1A;
        image[4] = uint8_t(prgBanks);
        image[5] = uint8_t(chrBanks);
        image[6] = uint8_t((mapper & 0x0F) << 4 | flags6);
        image[7] = uint8_t(mapper & 0xF0);
        // Every PRG byte defaults to NOP so stray execution is harmless.
        for (size_t i = 16; i < 16 + size_t(prgBanks) * 16384; i++) image[i] = 0xEA;
        SetVector(0xFFFC, 0x8000);
        SetVector(0xFFFA, 0x9000);
        SetVector(0xFFFE, 0xA000);
    }
    size_t prgSize() const { return size_t(image[4]) * 16384; }
    // Byte at a CPU address in the last 32 KB of PRG ROM, as board 0 maps it.
    uint8_t& At(uint16_t cpuAddress) {
        size_t offset = (cpuAddress - 0x8000) % 32768;
        if (prgSize() < 32768) offset %= prgSize();
        return image[16 + prgSize() - std::min<size_t>(prgSize(), 32768) + offset];
    }
    void SetVector(uint16_t at, uint16_t target) {
        At(at) = uint8_t(target);
        At(uint16_t(at + 1)) = uint8_t(target >> 8);
    }
    void Code(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) At(at++) = b;
    }
    // Byte at an absolute offset inside PRG ROM.
    uint8_t& Prg(size_t offset) { return image[16 + offset]; }
    uint8_t& Chr(size_t offset) { return image[16 + prgSize() + offset]; }
};

// Puts the whole machine in the state every unit test starts from (run
// before each test): no hooks, speed 1.0, the first colour set, the sound
// unit as at start-up, released controllers, a blank board-0 cartridge, the
// PPU's palette, scroll, sprite slots and video memory cleared, powered on.
void StartFromKnownMachine();

// Loads the image and powers on as the emulator does.
inline void PowerOn(const Rom& rom) {
    std::string reason;
    Cartridge::LoadImage(rom.image, "test.nes", reason);
    Console::PowerOn();
}

// Runs n machine cycles of the exact clock, each as the frame loop runs it
// with the fast paths off (CPU::ExactCycle).
inline void Cycles(int n) {
    for (int i = 0; i < n; i++) CPU::ExactCycle(Cartridge::GetMapper());
}

// Runs exactly one instruction from its first cycle and returns the cycles it
// (and any interrupt sequence after it) occupied.
inline int StepInstruction() {
    // Finish the instruction in progress first.
    while (CPU::waitCycles > 1) Cycles(1);
    int before = CPU::cpuCycle;
    Cycles(1);
    while (CPU::waitCycles > 1) Cycles(1);
    return CPU::cpuCycle - before;
}

}  // namespace testing_rom
