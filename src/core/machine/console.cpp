#include "core/machine/console.h"

#include "core/apu/apu.h"
#include "core/cpu/cpu.h"
#include "core/ppu/ppu.h"

namespace Console {

void PowerOn() {
    CPU::PowerOn();
    PPU::Reset();
    APU::Reset();
}

}  // namespace Console
