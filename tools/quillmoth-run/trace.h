// The instruction trace: one nestest-style line before each instruction.
#pragma once

#include <cstdio>

namespace Trace {

// Starts writing to out (nullptr stops).
void Start(FILE* out);
// Length in bytes of the instruction an opcode starts, as the decoder reads it.
int InstructionLength(unsigned opcode);

}  // namespace Trace
