// Console timing: the CPU's own registers at $4000-$401F as the console
// answers them (open bus where nothing drives the data lines, DMA started
// by the cycle's bus rather than at once).
#pragma once

#include <cstdint>

namespace CPU::ConsoleTiming {

uint8_t ReadIO(uint16_t address);
uint8_t WriteIO(uint16_t address, uint8_t value);

}  // namespace CPU::ConsoleTiming
