// One CPU cycle and the interrupt poll after it, the model's own: the exact
// frame loop (cpu.cpp) and the fast one (fast/frame_loop.cpp) both run them,
// inlined from here.
#pragma once

#include "core/cpu/cpu.h"

namespace CPU {

inline constexpr int kNoInstruction = -1;

// One CPU cycle (Execute): the next whole instruction, or one cycle of
// waiting out the current one. The trace hook is looked at only where it may
// be set. Returns the opcode of the instruction it ran, if it began one.
template <bool kTrace> inline int CpuCycle() {
    cpuCycle = int32_t(uint32_t(cpuCycle) + 1);  // wraps after about 20 minutes of play
    if (waitCycles > 1) {
        settledWaits = --waitCycles;
        return kNoInstruction;
    }
    nmiCycled = irqCycled = false;
    waitCycles = settledWaits = 0;
    if (kTrace && traceHook) traceHook();
    uint8_t opcode = read8(PC);
    PC++;
    Decode(opcode);
    SettleBudget();
    return opcode;
}

// The NMI and IRQ polls after each cycle: a line raised before the last
// instruction began (by the dots of its first cycle at the latest) is taken
// now, one raised later after the next instruction.
inline void PollInterrupts() {
    if (nmiFlag && !nmiCycled) Interupt(NMI);
    if (irqFlag && !irqCycled) Interupt(IRQ);
}

}  // namespace CPU
