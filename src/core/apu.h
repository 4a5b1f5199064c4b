// The audio front end: forwards the CPU's sound register accesses, with their
// time stamps, to the sound generator and hands finished samples on.
#pragma once

#include <cstdint>

namespace APU {

void Init();
void Reset();
void RunFrame(int32_t length);
uint8_t write8(int32_t elapsed, uint16_t address, uint8_t val);
uint8_t read8(int32_t elapsed);

}  // namespace APU
