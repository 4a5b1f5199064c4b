// What a board or the PPU sees of the CPU: its two interrupt inputs and the
// cycle of the bus access being made. Kept apart from cpu.h so that the
// parts that drive these lines do not rebuild with every change to the CPU.
#pragma once

#include <cstdint>

namespace CPU {

// The NMI is an edge: the PPU raises it once per vertical blank. The IRQ is a
// level that any board (or the APU) holds until the program acknowledges it.
// The *Cycled flags record that the line was raised during the current
// instruction, for the interrupt poll at its end.
extern bool nmiFlag, irqFlag, nmiCycled, irqCycled;
inline void Set_NMI() { nmiFlag = nmiCycled = true; }
inline void Clear_NMI() { nmiFlag = false; }
inline void Set_IRQ() { irqFlag = irqCycled = true; }
inline void Clear_IRQ() { irqFlag = false; }

extern int32_t cpuCycle;
extern int32_t waitCycles;
// The cycle of the bus access being made: an instruction runs all at once
// from its first cycle (cpuCycle) and each counted access adds one to
// waitCycles, so its n-th access falls in cycle cpuCycle + n - 1. Waiting and
// the frame loop's skipped waits keep the sum. Boards that must know which
// cycle a write came in read it here.
// Console timing only: the value last on the data bus, which a read that
// nothing answers returns (open bus). UnmappedRead is what such a read gives
// in the timing in use: the design reads 0 there.
extern bool consoleTiming;
extern uint8_t openBus;
inline uint8_t UnmappedRead() { return consoleTiming ? openBus : 0; }

[[gnu::always_inline]] inline int32_t BusCycle() { return int32_t(uint32_t(cpuCycle) + uint32_t(waitCycles) - 1u); }

}  // namespace CPU
