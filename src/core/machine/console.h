// The machine as a whole, for whoever runs it: the emulator layer, the
// headless runner, the fuzz targets and the tests.
#pragma once

namespace Console {

// Powers the machine on with the cartridge now in the slot: the CPU's
// power-on (registers, RAM, the reset vector), the PPU's reset and the sound
// unit's reset. Like the console's power switch after a cartridge change, it
// leaves the PPU's palette, scroll and sprite slots as they were. Needs a
// board in the slot.
void PowerOn();
// The Reset command. In console timing the console's reset button: RAM,
// A, X and Y kept, the 6502's reset sequence, the sound unit silenced and
// its sequencer restarted, the PPU's control and mask registers cleared. In
// the design's timing a power cycle (PowerOn).
void Reset();

}  // namespace Console
