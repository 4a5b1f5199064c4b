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

}  // namespace Console
