#include "core/machine/console.h"

#include "core/apu/apu.h"
#include "core/cpu/console/bus.h"
#include "core/cart/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/ppu/ppu.h"

namespace Console {

std::optional<CPU::Region> regionChoice;

CPU::Region RegionFor(const Cartridge::RomHeader& header) {
    if (regionChoice) return *regionChoice;
    switch (header.timing) {
        case Cartridge::RomHeader::TIMING_PAL: return CPU::Region::PAL;
        case Cartridge::RomHeader::TIMING_DENDY: return CPU::Region::DENDY;
        default: return CPU::Region::NTSC;
    }
}

void SetRegion(CPU::Region region) {
    const CPU::RegionTiming& timing = CPU::TimingOf(region);
    CPU::region = region;
    CPU::palDots = timing.cpuDivider * 5 == timing.ppuDivider * 16;
    CPU::frameCycles = timing.frameCycles;
    PPU::SetRegion(timing);
    APU::SetRegion(timing);
}

void PowerOn() {
    Mapper* board = Cartridge::GetMapper();
    if (board) SetRegion(RegionFor(board->header));
    CPU::PowerOn();
    PPU::Reset();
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
