// The machine as a whole, for whoever runs it: the emulator layer, the
// headless runner, the fuzz targets and the tests.
#pragma once

#include <optional>

#include "core/cpu/region.h"

namespace Cartridge {
struct RomHeader;
}

namespace Console {

// Powers the machine on with the cartridge now in the slot: the CPU's
// power-on (registers, RAM, the reset vector), the PPU's reset and the sound
// unit's reset. Like the console's power switch after a cartridge change, it
// leaves the PPU's palette, scroll and sprite slots as they were. Needs a
// board in the slot. The console it runs as is chosen first (RegionFor).
void PowerOn();
// The Reset command. In console timing the console's reset button: RAM,
// A, X and Y kept, the 6502's reset sequence, the sound unit silenced and
// its sequencer restarted, the PPU's control and mask registers cleared. In
// the design's timing a power cycle (PowerOn).
void Reset();

// The console to run as, when the player chose one (Options, the runner's
// --region); none: the cartridge's header decides.
extern std::optional<CPU::Region> regionChoice;
// The console a game runs on: the choice, else NES 2.0's timing byte (a
// multi-region game runs as NTSC), else the iNES PAL bit, else NTSC.
CPU::Region RegionFor(const Cartridge::RomHeader& header);
// Makes the machine that console: the CPU's clock and frame budget, the
// PPU's frame, the sound unit's tables and clock. Between frames; what the
// chips hold stays (PowerOn and a save state of another region call it).
void SetRegion(CPU::Region region);

}  // namespace Console
