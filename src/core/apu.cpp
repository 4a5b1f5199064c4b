// Placeholder until the sound generator lands: registers are accepted and the
// status reads as 0. Replaced by the real front end.
#include "apu.h"

namespace APU {

void Init() {}
void Reset() {}
void RunFrame(int32_t) {}
uint8_t write8(int32_t, uint16_t, uint8_t val) { return val; }
uint8_t read8(int32_t) { return 0; }

}  // namespace APU
