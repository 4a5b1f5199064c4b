#include "core/machine/console.h"

#include "core/apu/apu.h"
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

}  // namespace Console
