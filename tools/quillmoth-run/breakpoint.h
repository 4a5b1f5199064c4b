// The runner's symbols and its one breakpoint (--symbols, --break): the
// labels named in the trace, and a stop at the first hit that prints the
// registers, where the machine stands and the instructions that led there.
#pragma once

#include <cstdint>
#include <string>

#include "emulator/symbols.h"

namespace RunnerBreak {

// Loaded from --symbols (empty when none was given).
Debug::Symbols& Symbols();
// The label (with "+n" up to a few bytes past one) and source line of the
// instruction at `pc` as the board maps it now, e.g. "reset+3 main.s:12";
// empty without symbols.
std::string Describe(uint16_t pc);
// `where` is a label of the symbols or a hex address ($8000, 0x8000, 8000).
bool SetBreak(const std::string& where, std::string& error);
// Runs one frame through the debugger; false when the breakpoint stopped it.
bool RunFrame();
// The stop: registers, position, the last instructions.
void PrintStop(uint32_t framesRun);

}  // namespace RunnerBreak
