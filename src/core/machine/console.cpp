#include "core/machine/console.h"

#include "core/apu/apu.h"
#include "core/cpu/console/bus.h"
#include "core/cart/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/ppu/ppu.h"

namespace Console {

void PowerOn() {
    CPU::PowerOn();
    PPU::Reset();
    Mapper* board = Cartridge::GetMapper();
    APU::ConnectChip(board ? board->Sound() : nullptr);
    APU::Reset();
}

void Reset() {
    if (!CPU::consoleTiming) return PowerOn();
    PPU::CatchUp();
    PPU::WriteMemory(0x2000, 0);
    PPU::WriteMemory(0x2001, 0);
    CPU::ConsoleTiming::Reset();
}

}  // namespace Console
