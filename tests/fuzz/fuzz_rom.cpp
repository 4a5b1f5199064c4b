// Any file opened as a ROM: loaded, and when it is accepted, run for 60 frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/apu/apu.h"
#include "core/cart/cartridge.h"
#include "core/machine/console.h"
#include "core/cpu/cpu.h"
#include "core/ppu/palette.h"
#include "core/ppu/ppu.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Palette::GeneratePalette();
    APU::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string reason;
    if (!Cartridge::LoadImage(std::vector<uint8_t>(data, data + size), "fuzz.nes", reason)) return 0;
    Console::PowerOn();
    for (int frame = 0; frame < 60; frame++) CPU::RunFrame();
    return 0;
}
