#include "console.h"

#include "apu.h"
#include "cpu.h"
#include "ppu.h"

namespace Console {

void PowerOn() {
    CPU::PowerOn();
    PPU::Reset();
    APU::Reset();
}

}  // namespace Console
