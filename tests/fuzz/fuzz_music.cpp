// Any file opened as a music file: read, and when it is accepted, played for 60 frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/apu/apu.h"
#include "core/cpu/cpu.h"
#include "core/machine/console.h"
#include "core/machine/music_player.h"
#include "core/ppu/palette.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Palette::GeneratePalette();
    APU::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string reason;
    if (!MusicPlayer::Load(std::vector<uint8_t>(data, data + size), "fuzz.nsf", reason)) return 0;
    Console::PowerOn();
    for (int frame = 0; frame < 60; frame++) {
        CPU::RunFrame();
        MusicPlayer::AfterFrame();
    }
    return 0;
}
